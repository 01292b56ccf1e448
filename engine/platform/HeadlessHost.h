#pragma once
#include <cstdint>

#include "engine/core/Fwd.h"
#include "engine/platform/LoopEnded.h"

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

#ifdef __EMSCRIPTEN__
  /// The page's form of run(): the browser calls back and each call runs a batch of frames of a
  /// few milliseconds, so that the browser's fetches, storage and events get their turn between
  /// batches. While every web request is in flight with nothing new to hand over, no frame runs
  /// (a frame would only turn the virtual clock): the frames a run plays do not depend on how
  /// fast the network is. Returns at once; `ended` gets the frame count from the browser's loop
  /// once the run ends (or an exception escaped a frame),
  /// and may destroy the host.
  void start(Engine& engine, int64_t maxFrames, LoopEnded ended);
#endif

  /// Frames before this many count as start-up in settledFrameWorkSeconds(): 10 s of game time,
  /// in which a run loads, opens its screens and first runs each path of a match (a page also
  /// compiles its code then, as it first runs it).
  static constexpr int64_t kStartUpFrames = 600;

  /// Wall-clock seconds spent inside the frames so far (the waits between them left out).
  [[nodiscard]] double frameWorkSeconds() const noexcept { return frameWork_; }
  /// The same for the frames after the first kStartUpFrames: what a frame costs once running.
  [[nodiscard]] double settledFrameWorkSeconds() const noexcept { return settledFrameWork_; }

 private:
  void addFrameWork(int64_t frame, double seconds) noexcept {
    frameWork_ += seconds;
    if (frame >= kStartUpFrames) settledFrameWork_ += seconds;
  }

  double frameWork_ = 0;
  double settledFrameWork_ = 0;
#ifdef __EMSCRIPTEN__
  static void RunBatch(void* host);
  void runBatch();
  Engine* engine_ = nullptr;
  int64_t maxFrames_ = -1;
  int64_t frames_ = 0;
  double startedAt_ = 0;  // ms, for the real-time pace
  int timing_ = -1;       // the browser loop's current timing mode
  LoopEnded ended_;
#endif
};

}  // namespace engine
