#include "engine/platform/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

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
      const Clock::time_point frameStart = Clock::now();
      engine.frame(step->dt, step->frames);
      addFrameWork(frames, std::chrono::duration<double>(Clock::now() - frameStart).count());
      ++frames;
    }
    return frames;
  }
  int steps = 1;
  while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    const Clock::time_point frameStart = Clock::now();
    engine.frame(kFrameSeconds * steps, steps);
    addFrameWork(frames, std::chrono::duration<double>(Clock::now() - frameStart).count());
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

#ifdef __EMSCRIPTEN__

namespace {

// A batch hands the browser its turn back after this long: fetch and storage callbacks then
// arrive within a few milliseconds, and the hand-over (a message to the page itself, some
// microseconds) costs under 1 % of the frames' time.
constexpr double kBatchMilliseconds = 10.0;
// How soon the host looks again while it waits for the network.
constexpr int kNetworkWaitMilliseconds = 2;

enum class Pace { Flat, Waiting, RealTime };

}  // namespace

void HeadlessHost::start(Engine& engine, int64_t maxFrames, LoopEnded ended) {
  engine_ = &engine;
  maxFrames_ = maxFrames;
  frames_ = 0;
  ended_ = std::move(ended);
  startedAt_ = emscripten_get_now();
  timing_ = -1;
  emscripten_set_main_loop_arg(RunBatch, this, 0, false);
  RunBatch(this);  // sets the loop's timing; a run that is over before its first frame ends here
}

void HeadlessHost::RunBatch(void* host) {
  auto& self = *static_cast<HeadlessHost*>(host);
  try {
    self.runBatch();
  } catch (...) {
    // As natively, an exception out of a frame ends the run; it goes to the one who started it.
    emscripten_cancel_main_loop();
    LoopEnded ended = std::move(self.ended_);
    ended(self.frames_, std::current_exception());
  }
}

void HeadlessHost::runBatch() {
  Engine& engine = *engine_;
  const double batchStart = emscripten_get_now();
  // One clock reading a frame: the end of one frame starts the next (a reading is a call out
  // to the page's script, and what lies between two frames here takes well under a microsecond).
  double now = batchStart;
  Pace pace = realTime ? Pace::RealTime : Pace::Flat;
  while (true) {
    // A replay's frames take their recorded steps, and its end is the recording's.
    const std::optional<Replay::Step> step = Replay::NextStep();
    if (engine.quitRequested() || (maxFrames_ >= 0 && frames_ >= maxFrames_) || (Replay::playing() && !step)) {
      emscripten_cancel_main_loop();
      // The callback may destroy this host: nothing of it is touched after the call.
      LoopEnded ended = std::move(ended_);
      ended(frames_, nullptr);
      return;
    }
    Network* network = Network::Current();
    if (step) {
      // A recorded frame that finished a download waits for it here, between batches.
      if (network && !network->replayFrameReady()) {
        pace = Pace::Waiting;
        break;
      }
    } else if (!realTime && network && network->activeCount() > 0 && !network->readyToPoll()) {
      pace = Pace::Waiting;
      break;
    }
    if (realTime && now - startedAt_ < static_cast<double>(frames_) * kFrameSeconds * 1000.0) break;
    if (step) {
      engine.frame(step->dt, step->frames);
    } else {
      engine.frame(kFrameSeconds);
    }
    const double after = emscripten_get_now();
    addFrameWork(frames_, (after - now) / 1000.0);
    ++frames_;
    if (after - batchStart >= kBatchMilliseconds) break;
    now = after;
  }
  // A flat-out run comes back as soon as the browser has had its turn (a message to the page
  // itself, which no browser delays as it does short timeouts); a real-time one with the
  // display's frames.
  const int timing = static_cast<int>(pace);
  if (timing == timing_) return;
  timing_ = timing;
  switch (pace) {
    case Pace::Flat: emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0); break;
    case Pace::Waiting: emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kNetworkWaitMilliseconds); break;
    case Pace::RealTime: emscripten_set_main_loop_timing(EM_TIMING_RAF, 1); break;
  }
}

#endif

}  // namespace engine
