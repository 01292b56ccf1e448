// The game's entry point: reads the flags, prepares persistent storage, builds the main scene
// and runs the loop on the chosen host.
#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/audio/WavFileOutput.h"
#include "engine/net/Network.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowHost.h"
#include "engine/render/ScreenshotModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/PrefsSaver.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/BotSkill.h"
#include "game/autoplay/MatchReport.h"
#include "game/data/SongCtrl.h"
#include "game/shell/MainScene.h"
#include "game/world/TimeCtrl.h"

namespace {

// Ctrl+C or a stop request from the system ends the loop after the current frame, so the
// preferences and the WAV file are closed properly.
std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested = true; }

class StopOnSignal final : public engine::FrameModule {
 public:
  explicit StopOnSignal(engine::Engine& engine) : engine_(engine) { engine_.addModule(this); }
  ~StopOnSignal() override { engine_.removeModule(this); }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;
  void endFrame() override {
    if (stopRequested) engine_.requestQuit();
  }

 private:
  engine::Engine& engine_;
};

// Whether `path` can be created or replaced, tried at start so that a run does not play for
// minutes and then fail to write what it was asked for. A file made for the test is removed.
bool CanWrite(const std::string& path, std::string& why) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fclose(f);
    if (!existed) std::filesystem::remove(path, ec);
    return true;
  }
  why = std::generic_category().message(errno);
  return false;
}

int Run(const Options& options) {
  using engine::Application;
  using engine::Log;

  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  if (!options.platform.empty() && !Application::ParsePlatform(options.platform, platform)) {
    std::fprintf(stderr, "sharkarena: unknown platform '%s'\n%s", options.platform.c_str(), UsageText().c_str());
    return 2;
  }
  Application::setPlatform(platform);

  std::string dataDir = options.dataDir.empty() ? Application::DefaultPersistentDataPath() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (!std::filesystem::is_directory(dataDir)) {
    std::fprintf(stderr, "sharkarena: cannot use the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
    return 1;
  }
  Application::setPersistentDataPath(dataDir);
  if (!Log::OpenFile(dataDir + "/sharkarena.log")) Log::Warning("Cannot write the log file in " + dataDir);

  // The outputs asked for are checked before anything runs: one that cannot be written fails the run.
  if (!options.eventsFile.empty() && !engine::EventLog::Open(options.eventsFile)) return 1;  // Open said why
  std::string why;
  if (!options.screenshotFile.empty() && !CanWrite(options.screenshotFile, why)) {
    Log::Error(fmt::format("--screenshot: cannot write {}: {}", options.screenshotFile, why));
    return 1;
  }
  std::unique_ptr<engine::AudioOutput> audioOut;
  if (!options.audioOut.empty()) {
    auto wav = std::make_unique<engine::WavFileOutput>(options.audioOut);
    if (!wav->isOpen()) {
      Log::Error("--audio-out: " + wav->error());
      return 1;
    }
    audioOut = std::move(wav);
  }
  if (!options.resourcesDir.empty()) {
    if (!std::filesystem::is_directory(options.resourcesDir)) {
      Log::Warning("--resources " + options.resourcesDir + " is not a folder; using the packaged resources only");
    } else {
      engine::Resources::SetOverrideFolder(options.resourcesDir);
    }
  }
  if (!options.autoplay) {
    for (const auto& [flag, given] : {std::pair{"--matches", options.matches.has_value()},
                                      std::pair{"--report", options.report},
                                      std::pair{"--bot-skill", !options.botSkill.empty()}}) {
      if (given) Log::Warning(fmt::format("{} is about the bot's matches: it needs --autoplay; ignored", flag));
    }
  }

  // A damaged preferences file is moved aside and reported by Open; the game goes on with defaults.
  engine::Preferences::Open(dataDir);

  engine::Engine engine(engine::Engine::Config{options.seedGiven ? options.seed : 0});
  engine::PrefsSaver prefsSaver(engine);
  engine::Network network(engine);

  // A window when there is a display to put it on; headless otherwise, or when asked.
  std::unique_ptr<engine::WindowHost> window;
  if (!options.headless) {
    if (!engine::WindowHost::DisplayNamed()) {
      Log::Info("No display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are not set): running headless");
    } else {
      window = std::make_unique<engine::WindowHost>(engine);
      if (!window->ok()) {
        Log::Warning("No window (" + window->error() + "): running headless");
        window.reset();
      }
    }
  }
  Application::setHeadless(!window);
  if (!window && options.screenSize) engine::Screen::SetSize(options.screenSize->first, options.screenSize->second);
  // Nothing to show and nothing asked for: rather than a silent run with no end, one bot match
  // headless, its summary, and the flags that do more.
  const bool demoMatch = !window && AsksForNothing(options);
  if (demoMatch) Log::Info("Nothing to show without a display: the bot plays one match headless");

  // --audio-out renders the mix on the game clock into a WAV file in either host; otherwise a
  // window plays through the sound card and a headless run mixes into nothing.
  engine::SdlAudioOutput* soundCard = nullptr;
  if (!audioOut && window) {
    auto device = std::make_unique<engine::SdlAudioOutput>();
    soundCard = device.get();
    audioOut = std::move(device);
  } else if (!audioOut) {
    audioOut = std::make_unique<engine::NullAudioOutput>();
  }
  // Nobody hears a headless run without --audio-out: its songs are timed, not decoded.
  if (!audioOut->wantsSamples()) engine::AudioClipLoader::SetKeep(engine::AudioClip::Keep::LengthOnly);
  engine::AudioMixer mixer(engine, std::move(audioOut));
  if (window) window->setAudioOutput(soundCard);
  engine::SceneManager::RegisterScene("Main", BuildMainScene);
  engine::SceneManager::LoadScene("Main");
  if (options.duration) TimeCtrl::Instance()->_duration = *options.duration;
  if (!options.songsFile.empty()) {
    std::ifstream in(options.songsFile);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !SongCtrl::Instance()->LoadSongList(text.str(), error)) {
      Log::Error("--songs " + options.songsFile + ": " + (in ? error : "cannot read the file") +
                 "; using the packaged song list");
    }
  }
  engine::EventLog::SetMatchTimeSource([] { return TimeCtrl::Instance()->_timeCount; });

  // --autoplay: the bot plays through the screens; headless it stops after --matches (one by
  // default), in a window it plays on until the window closes unless --matches is given.
  AutoPlayer* bot = nullptr;
  if (options.autoplay || demoMatch) {
    engine::GameObject* go = engine.scene().createGameObject("AutoPlayer");
    engine::KeepOnSceneLoad(go);
    bot = go->addComponent<AutoPlayer>();
    bot->maxMatches = options.matches.value_or(window ? 0 : 1);
    if (!options.botSkill.empty()) bot->ApplySkill(BotSkill::Named(options.botSkill).value_or(BotSkill{}));
  }
  const auto started = std::chrono::steady_clock::now();

  // --screenshot draws the frame at --at seconds offscreen, writes it and ends the run.
  std::unique_ptr<engine::ScreenshotModule> screenshot;
  if (!options.screenshotFile.empty()) {
    screenshot = std::make_unique<engine::ScreenshotModule>(engine, options.screenshotFile, options.screenshotAt.value_or(0));
  }

  int64_t frames = 0;
  if (window) {
    // The window's SDL turns Ctrl+C and SIGTERM into a window close, which ends the loop the
    // same way: after the frame.
    frames = window->run(options.frames.value_or(-1));
    Log::Info(fmt::format("Ran {} frames ({:.2f} s)", frames, engine::Time::preciseUnscaledTime()));
  } else {
    StopOnSignal stopOnSignal(engine);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    engine::HeadlessHost host;
    host.realTime = !options.frames && !screenshot && !bot;
    frames = host.run(engine, options.frames.value_or(-1));
    Log::Info(fmt::format("Ran {} frames ({:.2f} s of game time)", frames, engine::Time::preciseUnscaledTime()));
  }
  if (bot && options.report) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fputs(BalanceReport(bot->results(), seconds).c_str(), stdout);
  }
  if (demoMatch) {
    std::fputs("\nThat was a bot's match, played headless because there is no display. Flags to try:\n"
               "  --autoplay --seed N --events FILE   a bot's match, reproducible, with its events\n"
               "  --screenshot FILE.png --at S        a picture of the screen S seconds in\n"
               "  --audio-out FILE.wav                the match's music as a WAV file\n"
               "  --help                              every flag\n",
               stdout);
  }
  int exitCode = 0;
  if (screenshot && !screenshot->taken()) {
    Log::Warning(fmt::format("--screenshot: the run ended before {:.2f} s; no screenshot written",
                             options.screenshotAt.value_or(0)));
  } else if (screenshot && !screenshot->written()) {
    exitCode = 1;  // the module said why
  }
  if (bot && bot->gaveUp()) exitCode = 1;
  if (bot && options.frames && options.matches && static_cast<int>(bot->results().size()) < *options.matches &&
      !bot->gaveUp()) {
    Log::Warning(fmt::format("--frames {} ended the run after {} of the {} matches asked for", *options.frames,
                             bot->results().size(), *options.matches));
  }
  engine::EventLog::SetMatchTimeSource(nullptr);
  engine::EventLog::Close();
  engine::Preferences::Close();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!ParseCommandLine(args, options, error)) {
    std::fprintf(stderr, "sharkarena: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  try {
    return Run(options);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Fatal: ") + e.what());
    return 1;
  }
}
