#pragma once
#include <cstdint>

#include "engine/core/Fwd.h"

namespace engine {

/// Runs the loop on a virtual clock: every iteration is one frame of exactly 1/60 s, as fast
/// as the CPU allows, with no window and no audio device. A frame that only waits for the
/// network or a wall-clock moment (IdleWait) is followed by a sleep until a transfer moves or
/// the moment comes, and the next frame moves the clock on by the whole frames slept through.
class HeadlessHost {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  /// Paces the frames to the wall clock (60 a second) instead of running flat out: for a run
  /// that nothing ends, which would otherwise hold a core at full speed for nothing.
  bool realTime = false;

  /// Runs until the engine is asked to quit or `maxFrames` frames ran (negative: no limit).
  /// Returns the number of frames run (a frame after a wait counts once).
  int64_t run(Engine& engine, int64_t maxFrames);
};

}  // namespace engine
