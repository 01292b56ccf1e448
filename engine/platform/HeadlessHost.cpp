#include "engine/platform/HeadlessHost.h"

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"

namespace engine {

int64_t HeadlessHost::run(Engine& engine, int64_t maxFrames) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int64_t frames = 0;
  while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    engine.frame(kFrameSeconds);
    ++frames;
    if (realTime) {
      // The virtual clock stays exact; only the wait between frames follows the wall clock.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(kFrameSeconds * static_cast<double>(frames))));
    }
  }
  return frames;
}

}  // namespace engine
