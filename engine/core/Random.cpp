#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {

struct Xoshiro128 {
  uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};

  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

  uint32_t Next() {
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
  }
};

Xoshiro128& Gen() {
  static Xoshiro128 gen;
  return gen;
}

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::InitState(uint64_t seed) {
  Xoshiro128& g = Gen();
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  g.s[0] = static_cast<uint32_t>(a);
  g.s[1] = static_cast<uint32_t>(a >> 32);
  g.s[2] = static_cast<uint32_t>(b);
  g.s[3] = static_cast<uint32_t>(b >> 32);
  if ((g.s[0] | g.s[1] | g.s[2] | g.s[3]) == 0) g.s[0] = 1;  // the all-zero state is a fixed point
}

uint32_t Random::NextU32() { return Gen().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift maps the 32-bit draw onto the span without a division.
  uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
  float t = value();
  float r = minInclusive + (maxInclusive - minInclusive) * t;
  // Rounding must not step outside the closed range.
  if (minInclusive <= maxInclusive) return Mathf::Clamp(r, minInclusive, maxInclusive);
  return Mathf::Clamp(r, maxInclusive, minInclusive);
}

Vector3 Random::onUnitSphere() {
  // Uniform on the sphere: z uniform in [-1, 1], longitude uniform.
  float z = Range(-1.0f, 1.0f);
  float phi = value() * 2.0f * Mathf::PI;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Vector2 Random::insideUnitCircle() {
  float phi = value() * 2.0f * Mathf::PI;
  float r = std::sqrt(value());
  return {r * std::cos(phi), r * std::sin(phi)};
}

}  // namespace engine
