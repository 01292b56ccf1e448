#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/RandomStream.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

/// The run's random streams, all derived from one seed. The static draws are the world's stream
/// (fish, AI sharks, skins, effects); everything else that draws (the bot, each service
/// stand-in) takes a named stream of its own, so that its draws never shift the world's: a run
/// with other ad or bot settings plays the same world until an outcome that depends on them.
class Random {
 public:
  /// Seeds the world's stream with `seed` and re-seeds every named stream from it.
  static void InitState(uint64_t seed);

  /// Re-seeds the world's stream and every named stream from the run's seed and `matchNumber`
  /// (1 for the first match), so that a match draws the same sequences however many frames,
  /// download waits or earlier matches came before it. Streams first used later in the match
  /// derive from the same pair.
  static void BeginMatch(uint64_t matchNumber);
  /// The match number of the last BeginMatch; 0 before the first.
  [[nodiscard]] static uint64_t matchNumber();

  /// The stream named `name`, derived from the run's seed and the name alone: the same name
  /// gives the same sequence for a seed whoever else draws. Created on first use; the reference
  /// stays valid (and is re-seeded by InitState) for the whole process. Main thread only.
  static RandomStream& Stream(std::string_view name);

  /// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive) { return World().Range(minInclusive, maxExclusive); }
  /// A float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive) { return World().Range(minInclusive, maxInclusive); }
  /// A float in [0, 1].
  static float value() { return World().value(); }
  /// A point on the surface of the unit sphere.
  static Vector3 onUnitSphere() { return World().onUnitSphere(); }
  /// A point inside or on the unit sphere.
  static Vector3 insideUnitSphere() { return World().insideUnitSphere(); }
  /// A point inside or on the unit circle.
  static Vector2 insideUnitCircle() { return World().insideUnitCircle(); }
  /// The raw 32-bit stream, for callers that need their own mapping.
  static uint32_t NextU32() { return World().NextU32(); }

 private:
  static RandomStream& World();
};

}  // namespace engine
