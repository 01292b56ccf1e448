#pragma once
#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

/// The one seedable generator every draw of the game goes through (xoshiro128**), so that a
/// seeded run is reproducible bit for bit on any machine. Two kinds of draw: integers with the
/// upper bound excluded, floats with both ends possible.
class Random {
 public:
  static void InitState(uint64_t seed);

  /// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// A float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  /// A float in [0, 1].
  static float value();
  /// A point on the surface of the unit sphere.
  static Vector3 onUnitSphere();
  /// A point inside or on the unit sphere.
  static Vector3 insideUnitSphere();
  /// A point inside or on the unit circle.
  static Vector2 insideUnitCircle();

  /// The raw 32-bit stream, for callers that need their own mapping.
  static uint32_t NextU32();
};

}  // namespace engine
