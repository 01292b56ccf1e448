#include "engine/core/Random.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Streams {
  uint64_t seed = 0;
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

}  // namespace

RandomStream& Random::World() { return All().world; }

void Random::InitState(uint64_t seed) {
  Streams& s = All();
  s.seed = seed;
  s.world.Seed(seed);
  for (auto& [name, stream] : s.named) stream->Seed(StreamSeed(seed, name));
}

RandomStream& Random::Stream(std::string_view name) {
  Streams& s = All();
  for (auto& [known, stream] : s.named) {
    if (known == name) return *stream;
  }
  s.named.emplace_back(std::string(name), std::make_unique<RandomStream>(StreamSeed(s.seed, name)));
  return *s.named.back().second;
}

}  // namespace engine
