#include "engine/platform/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/platform/IdleWait.h"
#include "engine/platform/Replay.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// The longest one sleep lasts: timers the game did not declare (a reaction, an ad network's
// answer) come due within this of their time.
constexpr double kMaxSleepSeconds = 0.25;

// Sleeps while the frame just run said it only waits, until a transfer moves, its moment comes
// or kMaxSleepSeconds passed. Returns how many frames the wait stood for (at least 1): the next
// frame moves the clock on by as many, so that virtual time follows the wall clock over it.
int SleepThroughWait() {
  std::optional<IdleWait::Clock::time_point> until;
  if (!IdleWait::Take(until)) return 1;
  Network* network = Network::Current();
  const bool transfers = network && network->activeCount() > 0;
  const Clock::time_point start = Clock::now();
  double seconds = kMaxSleepSeconds;
  if (until) seconds = std::min(seconds, std::chrono::duration<double>(*until - start).count());
  if (seconds <= 0 || (!transfers && !until)) return 1;  // nothing to wait for, or its time has come
  if (transfers) {
    network->waitForActivity(seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  // Whole frames, so that a wait shorter than a frame changes nothing of the run's clock.
  return std::max(1, static_cast<int>(std::ceil(waited / HeadlessHost::kFrameSeconds - 1e-6)));
}

}  // namespace

int64_t HeadlessHost::run(Engine& engine, int64_t maxFrames) {
  const Clock::time_point start = Clock::now();
  int64_t frames = 0;
  if (Replay::playing()) {
    // A replay's frames take their recorded time steps, as fast as the CPU allows; its waits
    // were the recorded run's, and its end is the recording's.
    while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
      const std::optional<Replay::Step> step = Replay::NextStep();
      if (!step) break;
      engine.frame(step->dt, step->frames);
      ++frames;
    }
    return frames;
  }
  int steps = 1;
  while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    engine.frame(kFrameSeconds * steps, steps);
    ++frames;
    steps = 1;
    if (realTime) {
      // The virtual clock stays exact; only the wait between frames follows the wall clock.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(kFrameSeconds * static_cast<double>(frames))));
    } else {
      steps = SleepThroughWait();
    }
  }
  return frames;
}

}  // namespace engine
