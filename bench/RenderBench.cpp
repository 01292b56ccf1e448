// One software-rendered frame of the main screen at 1280x720, with heap allocations per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/platform/Screen.h"
#include "engine/render/OffscreenView.h"
#include "game/screens/UIMain.h"
#include "game/shell/ISingleton.h"
#include "game/shell/MainScene.h"

namespace {

namespace fs = std::filesystem;

void BM_RenderMainScreen(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  fs::path dir = fs::temp_directory_path() / ("sharkarena-render-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::Application::setPersistentDataPath(dir.string());
  engine::Screen::SetSize(1280, 720);
  {
    engine::Engine engine;
    engine::Network network(engine);
    BuildMainScene(engine.scene());
    for (int frames = 0; !(UIMain::Instance() && UIMain::Instance()->hasOpen) && frames < 600; ++frames) {
      engine.frame(engine::HeadlessHost::kFrameSeconds);
    }
    // Past the window's fade-in, so every frame draws the same picture.
    for (int i = 0; i < 60; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
    engine::OffscreenView view(1280, 720);
    for (int i = 0; i < 3; ++i) view.render(engine.eventSystem());  // textures uploaded, buffers grown

    uint64_t allocationsBefore = AllocationCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
      view.render(engine.eventSystem());
      ++frames;
    }
    uint64_t allocations = AllocationCounter::count() - allocationsBefore;
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["draws"] = view.renderer().lastDrawCalls();
    state.counters["labels"] = static_cast<double>(view.text().size());
  }
  ISingleton::DestroyAll();
  fs::remove_all(dir);
}
BENCHMARK(BM_RenderMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace
