#pragma once
#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

/// One seedable generator (xoshiro128**) with the engine's two kinds of draw: integers with the
/// upper bound excluded, floats with both ends possible. Its sequence is fixed by its seed on any
/// machine, so a seeded run repeats bit for bit.
class RandomStream {
 public:
  RandomStream() { Seed(0); }
  explicit RandomStream(uint64_t seed) { Seed(seed); }

  void Seed(uint64_t seed);

  /// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// A float in [0, 1].
  float value();
  /// A point on the surface of the unit sphere.
  Vector3 onUnitSphere();
  /// A point inside or on the unit sphere.
  Vector3 insideUnitSphere();
  /// A point inside or on the unit circle.
  Vector2 insideUnitCircle();

  /// The raw 32-bit stream, for callers that need their own mapping.
  uint32_t NextU32();

 private:
  uint32_t s_[4] = {};
};

}  // namespace engine
