// The cost of one frame of a running match on the default level (the per-frame pass plus the
// physics steps that fall in it), with the bot steering, and what it allocates.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/Network.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/shell/ISingleton.h"
#include "game/shell/Launch.h"
#include "game/shell/MainScene.h"
#include "game/world/TimeCtrl.h"

namespace {

constexpr double kFrame = engine::HeadlessHost::kFrameSeconds;

// Plays from the main screen into a match and on until `matchSeconds` of match time.
bool ReachMatchTime(engine::Engine& engine, float matchSeconds) {
  for (int i = 0; i < 60 * 60; ++i) {
    engine.frame(kFrame);
    Launch* launch = Launch::Instance();
    if (launch->gameState == GameplayState::Play && TimeCtrl::Instance()->_timeCount >= matchSeconds) return true;
  }
  return false;
}

void BM_MatchFrame(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  // The songs are fetched into persistent storage when play is pressed.
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "sharkarena-bench";
  std::filesystem::create_directories(data);
  engine::Application::setPersistentDataPath(data.string());
  {
    engine::Engine engine(engine::Engine::Config{7});
    engine::Network network(engine);
    engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
    BuildMainScene(engine.scene());
    // A long clock keeps the match running however many frames the benchmark asks for.
    TimeCtrl::Instance()->_duration = 1e6f;
    auto* bot = engine.scene().createGameObject("AutoPlayer")->addComponent<AutoPlayer>();
    bot->maxMatches = 0;
    if (!ReachMatchTime(engine, 10)) {
      state.SkipWithError("the match did not start");
      return;
    }
    uint64_t before = AllocationCounter::count();
    int64_t frames = 0;
    int64_t outsidePlay = 0;
    for (auto _ : state) {
      engine.frame(kFrame);
      ++frames;
      outsidePlay += Launch::Instance()->gameState != GameplayState::Play;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(AllocationCounter::count() - before) / static_cast<double>(frames));
    state.counters["frames_outside_play"] = benchmark::Counter(static_cast<double>(outsidePlay));
  }
  ISingleton::DestroyAll();
  engine::Application::setPersistentDataPath("");
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
