#include "engine/core/Random.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Streams {
  uint64_t seed = 0;        // the run's
  uint64_t streamBase = 0;  // what the streams derive from now: the run's seed, then the match's
  uint64_t match = 0;
  RandomStream world;
  // Few names, looked up once by each user: a list is enough. Boxed so references stay valid.
  std::vector<std::pair<std::string, std::unique_ptr<RandomStream>>> named;
};

Streams& All() {
  static Streams streams;
  return streams;
}

// FNV-1a: a fixed hash of the name, the same on every machine and build.
uint64_t NameHash(std::string_view name) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

uint64_t StreamSeed(uint64_t seed, std::string_view name) { return seed ^ NameHash(name); }

// A match's base: the run's seed and the match number mixed (SplitMix64's finaliser), so that
// neighbouring seeds and neighbouring matches give unrelated sequences.
uint64_t MatchBase(uint64_t seed, uint64_t match) {
  uint64_t z = seed + match * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Reseed(Streams& s, uint64_t base) {
  s.streamBase = base;
  s.world.Seed(base);
  for (auto& [name, stream] : s.named) stream->Seed(StreamSeed(base, name));
}

}  // namespace

RandomStream& Random::World() { return All().world; }

void Random::InitState(uint64_t seed) {
  Streams& s = All();
  s.seed = seed;
  s.match = 0;
  Reseed(s, seed);
}

void Random::BeginMatch(uint64_t matchNumber) {
  Streams& s = All();
  s.match = matchNumber;
  Reseed(s, MatchBase(s.seed, matchNumber));
}

uint64_t Random::matchNumber() { return All().match; }

RandomStream& Random::Stream(std::string_view name) {
  Streams& s = All();
  for (auto& [known, stream] : s.named) {
    if (known == name) return *stream;
  }
  s.named.emplace_back(std::string(name), std::make_unique<RandomStream>(StreamSeed(s.streamBase, name)));
  return *s.named.back().second;
}

}  // namespace engine
