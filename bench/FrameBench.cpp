// The cost of one frame of the loop, and what it allocates.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessHost.h"
#include "game/shell/ISingleton.h"
#include "game/shell/MainScene.h"

namespace {

void RunFrames(benchmark::State& state, engine::Engine& engine) {
  uint64_t before = AllocationCounter::count();
  int64_t frames = 0;
  for (auto _ : state) {
    engine.frame(engine::HeadlessHost::kFrameSeconds);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(AllocationCounter::count() - before) / static_cast<double>(frames));
}

// The loop itself with nothing in the scene: the floor under every other frame cost.
void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine engine;
  RunFrames(state, engine);
}
BENCHMARK(BM_EmptyFrame);

// The main scene after its opening sequence, waiting for play, with the modules the app runs.
void BM_MainSceneIdleFrame(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  {
    engine::Engine engine;
    engine::Network network(engine);
    engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
    BuildMainScene(engine.scene());
    for (int i = 0; i < 10; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
    RunFrames(state, engine);
  }
  ISingleton::DestroyAll();
}
BENCHMARK(BM_MainSceneIdleFrame);

}  // namespace
