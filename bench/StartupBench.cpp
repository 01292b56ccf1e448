// Start-up to the main screen, and the play press to the HUD with the song files cached.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <unistd.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Button.h"
#include "game/data/SongCtrl.h"
#include "game/screens/UIMain.h"
#include "game/shell/ISingleton.h"
#include "game/shell/MainScene.h"

namespace {

namespace fs = std::filesystem;

// A fresh storage folder per run, holding the packaged song's files when asked.
struct Storage {
  // The process id in the name keeps two benchmark processes running at once out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("sharkarena-bench-" + std::to_string(::getpid()));
  // Clears whatever an earlier storage left under the same name, so a run starts with an empty
  // folder.
  explicit Storage(bool withSongs) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (withSongs) {
      for (const char* part : {"1", "2", "3", "4", ""}) {
        // The empty entry in the list gives Reef.mp3, after Reef1.mp3 to Reef4.mp3. copy_file
        // throws if one of them is missing.
        std::string file = std::string("Reef") + part + ".mp3";
        fs::copy_file(fs::path(SongCtrl::GeneratedSongsFolder()) / file, dir / file);
      }
    }
    engine::Application::setPersistentDataPath(dir.string());
  }
  ~Storage() { fs::remove_all(dir); }
};

// Timed from building the engine until the main screen reports itself open, and on through the
// engine's destruction, because the inner block closes before the timer pauses. Making the storage
// folder and destroying the singletons stay untimed.
void BM_StartupToMainScreen(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Storage storage(false);
      state.ResumeTiming();
      {
        engine::Engine engine;
        engine::Network network(engine);
        BuildMainScene(engine.scene());
        frames = 0;
        // The instance is tested first because it may not exist yet. The limit of 600 frames ends
        // the loop if the screen never opens.
        while (!(UIMain::Instance() && UIMain::Instance()->hasOpen) && frames < 600) {
          engine.frame(engine::HeadlessHost::kFrameSeconds);
          ++frames;
        }
      }
      state.PauseTiming();
      // The engine is already gone here; the storage folder goes last, at the end of the enclosing
      // block.
      ISingleton::DestroyAll();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartupToMainScreen)->Unit(benchmark::kMillisecond);

// Only the stretch from the press to the main screen closing is timed. Building the engine and
// waiting for the screen come before it, and teardown after it.
void BM_PlayPressToHudWithCachedSong(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Storage storage(true);
      // Preferences live in the run's own folder, so they are opened after it is made and closed
      // before it is deleted.
      engine::Preferences::Open(storage.dir.string());
      {
        engine::Engine engine;
        engine::Network network(engine);
        engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
        BuildMainScene(engine.scene());
        while (!(UIMain::Instance() && UIMain::Instance()->hasOpen)) engine.frame(engine::HeadlessHost::kFrameSeconds);
        UIMain* ui = UIMain::Instance();
        const uint64_t bytesBefore = AllocationCounter::bytes();
        state.ResumeTiming();
        ui->_playBtn->Press();
        frames = 0;
        while (ui->hasOpen && frames < 6000) {
          engine.frame(engine::HeadlessHost::kFrameSeconds);
          ++frames;
        }
        state.PauseTiming();
        size_t bytes = 0;
        // An empty layer slot counts as zero bytes.
        for (const auto& clip : SongCtrl::Instance()->_LayerClips) bytes += clip ? clip->sampleBytes() : 0;
        state.counters["clip_MB"] = static_cast<double>(bytes) / 1e6;
        // Everything asked of the heap from the press to the HUD, on every thread.
        state.counters["requested_MB"] = static_cast<double>(AllocationCounter::bytes() - bytesBefore) / 1e6;
      }
      engine::Preferences::Close();
      ISingleton::DestroyAll();
    }
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["frames"] = frames;
  // On Linux ru_maxrss is in kilobytes, so 204800 reads as 200 MB. It is the peak of the whole
  // process, including benchmarks that ran earlier.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PlayPressToHudWithCachedSong)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
