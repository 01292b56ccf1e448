#include "engine/core/RandomStream.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Trig.h"

namespace engine {

namespace {

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void RandomStream::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state is a fixed point
}

uint32_t RandomStream::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift maps the 32-bit draw onto the span without a division.
  uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float RandomStream::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
  float t = value();
  float r = minInclusive + (maxInclusive - minInclusive) * t;
  // Rounding must not step outside the closed range.
  if (minInclusive <= maxInclusive) return Mathf::Clamp(r, minInclusive, maxInclusive);
  return Mathf::Clamp(r, maxInclusive, minInclusive);
}

Vector3 RandomStream::onUnitSphere() {
  // Uniform on the sphere: z uniform in [-1, 1], longitude uniform.
  float z = Range(-1.0f, 1.0f);
  float phi = value() * 2.0f * Mathf::PI;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  float s, c;
  Trig::SinCos(phi, s, c);
  return {r * c, r * s, z};
}

Vector3 RandomStream::insideUnitSphere() { return onUnitSphere() * Trig::Cbrt(value()); }

Vector2 RandomStream::insideUnitCircle() {
  float phi = value() * 2.0f * Mathf::PI;
  float r = std::sqrt(value());
  float s, c;
  Trig::SinCos(phi, s, c);
  return {r * c, r * s};
}

}  // namespace engine
