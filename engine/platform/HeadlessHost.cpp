#include "engine/platform/HeadlessHost.h"

#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/net/Network.h"
#endif

#include "engine/core/Engine.h"

namespace engine {

int64_t HeadlessHost::run(Engine& engine, int64_t maxFrames) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int64_t frames = 0;
  while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    const Clock::time_point frameStart = Clock::now();
    engine.frame(kFrameSeconds);
    addFrameWork(frames, std::chrono::duration<double>(Clock::now() - frameStart).count());
    ++frames;
    if (realTime) {
      // The virtual clock stays exact; only the wait between frames follows the wall clock.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(kFrameSeconds * static_cast<double>(frames))));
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
  Pace pace = realTime ? Pace::RealTime : Pace::Flat;
  while (true) {
    if (engine.quitRequested() || (maxFrames_ >= 0 && frames_ >= maxFrames_)) {
      emscripten_cancel_main_loop();
      // The callback may destroy this host: nothing of it is touched after the call.
      LoopEnded ended = std::move(ended_);
      ended(frames_, nullptr);
      return;
    }
    const Network* network = Network::Current();
    if (!realTime && network && network->activeCount() > 0 && !network->readyToPoll()) {
      pace = Pace::Waiting;
      break;
    }
    const double now = emscripten_get_now();
    if (realTime && now - startedAt_ < static_cast<double>(frames_) * kFrameSeconds * 1000.0) break;
    engine.frame(kFrameSeconds);
    const double after = emscripten_get_now();
    addFrameWork(frames_, (after - now) / 1000.0);
    ++frames_;
    if (after - batchStart >= kBatchMilliseconds) break;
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
