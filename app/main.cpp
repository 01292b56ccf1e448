// The game's entry point: reads the flags, prepares persistent storage, builds the main scene
// and runs the loop on the chosen host.
#include <fmt/format.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
#include "engine/platform/LoopEnded.h"
#include "engine/platform/PageLife.h"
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

#ifndef __EMSCRIPTEN__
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
#endif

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

// One run of the game, from its flags to its end: what start() sets up lives until the loop
// is over and finish() has run. Natively the loop runs between the two; in a page the browser
// runs the frames after main() has returned, and finish() comes from the host's end of loop.
class Session {
 public:
  explicit Session(const Options& options) : options_(options) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Sets the run up; a run that cannot start gets its exit code back (the reason is logged).
  std::optional<int> start();
#ifndef __EMSCRIPTEN__
  /// Runs the loop on the chosen host until the run ends; returns the frames run.
  int64_t runLoop();
#else
  /// Hands the loop to the browser and returns; `ended` gets the frames run once the run ends,
  /// with the exception that ended it, if one did.
  void startLoop(engine::LoopEnded ended);
#endif
  /// What follows the loop: the closing lines, the report, the outputs closed. Returns the exit code.
  int finish(int64_t frames);
#ifdef __EMSCRIPTEN__
  /// What finish() keeps, kept now while the run goes on: for a page going out of sight or away,
  /// which may never run again.
  void keepNow();
#endif

 private:
  void logFrames(int64_t frames);

  Options options_;
  std::unique_ptr<engine::AudioOutput> audioOut_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::PrefsSaver> prefsSaver_;
  std::unique_ptr<engine::Network> network_;
  std::unique_ptr<engine::WindowHost> window_;
  std::unique_ptr<engine::AudioMixer> mixer_;
  std::unique_ptr<engine::ScreenshotModule> screenshot_;
  std::unique_ptr<engine::HeadlessHost> headless_;
  AutoPlayer* bot_ = nullptr;
  bool demoMatch_ = false;
  std::chrono::steady_clock::time_point started_;
};

std::optional<int> Session::start() {
  using engine::Application;
  using engine::Log;
  const Options& options = options_;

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
  if (!options.audioOut.empty()) {
    auto wav = std::make_unique<engine::WavFileOutput>(options.audioOut);
    if (!wav->isOpen()) {
      Log::Error("--audio-out: " + wav->error());
      return 1;
    }
    audioOut_ = std::move(wav);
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

  engine_ = std::make_unique<engine::Engine>(engine::Engine::Config{options.seedGiven ? options.seed : 0});
  engine::Engine& engine = *engine_;
  prefsSaver_ = std::make_unique<engine::PrefsSaver>(engine);
  network_ = std::make_unique<engine::Network>(engine);

  // A window when there is a display to put it on; headless otherwise, or when asked.
  if (!options.headless) {
    if (!engine::WindowHost::DisplayNamed()) {
      Log::Info("No display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are not set): running headless");
    } else {
      window_ = std::make_unique<engine::WindowHost>(engine);
      if (!window_->ok()) {
        Log::Warning("No window (" + window_->error() + "): running headless");
        window_.reset();
      }
    }
  }
  const bool window = window_ != nullptr;
  Application::setHeadless(!window);
  if (!window && options.screenSize) engine::Screen::SetSize(options.screenSize->first, options.screenSize->second);
  // Nothing to show and nothing asked for: rather than a silent run with no end, one bot match
  // headless, its summary, and the flags that do more.
  demoMatch_ = !window && AsksForNothing(options);
  if (demoMatch_) Log::Info("Nothing to show without a display: the bot plays one match headless");

  // --audio-out renders the mix on the game clock into a WAV file in either host; otherwise a
  // window plays through the sound card and a headless run mixes into nothing.
  engine::SdlAudioOutput* soundCard = nullptr;
  if (!audioOut_ && window) {
    auto device = std::make_unique<engine::SdlAudioOutput>();
    soundCard = device.get();
    audioOut_ = std::move(device);
  } else if (!audioOut_) {
    audioOut_ = std::make_unique<engine::NullAudioOutput>();
  }
  // Nobody hears a headless run without --audio-out: its songs are timed, not decoded.
  if (!audioOut_->wantsSamples()) engine::AudioClipLoader::SetKeep(engine::AudioClip::Keep::LengthOnly);
  mixer_ = std::make_unique<engine::AudioMixer>(engine, std::move(audioOut_));
  if (window) window_->setAudioOutput(soundCard);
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
  if (options.autoplay || demoMatch_) {
    engine::GameObject* go = engine.scene().createGameObject("AutoPlayer");
    engine::KeepOnSceneLoad(go);
    bot_ = go->addComponent<AutoPlayer>();
    bot_->maxMatches = options.matches.value_or(window ? 0 : 1);
    if (!options.botSkill.empty()) bot_->ApplySkill(BotSkill::Named(options.botSkill).value_or(BotSkill{}));
  }
  started_ = std::chrono::steady_clock::now();

  // --screenshot draws the frame at --at seconds offscreen, writes it and ends the run.
  if (!options.screenshotFile.empty()) {
    screenshot_ = std::make_unique<engine::ScreenshotModule>(engine, options.screenshotFile, options.screenshotAt.value_or(0));
  }
  if (!window) {
    headless_ = std::make_unique<engine::HeadlessHost>();
    headless_->realTime = !options.frames && !screenshot_ && !bot_;
  }
  return std::nullopt;
}

#ifndef __EMSCRIPTEN__
int64_t Session::runLoop() {
  // The window's SDL turns Ctrl+C and SIGTERM into a window close, which ends the loop the
  // same way: after the frame.
  if (window_) return window_->run(options_.frames.value_or(-1));
  StopOnSignal stopOnSignal(*engine_);
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  return headless_->run(*engine_, options_.frames.value_or(-1));
}
#else
void Session::startLoop(engine::LoopEnded ended) {
  if (window_) {
    window_->start(options_.frames.value_or(-1), std::move(ended));
  } else {
    headless_->start(*engine_, options_.frames.value_or(-1), std::move(ended));
  }
}
#endif

void Session::logFrames(int64_t frames) {
  using engine::Log;
  if (window_) {
    Log::Info(fmt::format("Ran {} frames ({:.2f} s)", frames, engine::Time::preciseUnscaledTime()));
    return;
  }
  Log::Info(fmt::format("Ran {} frames ({:.2f} s of game time)", frames,
                        static_cast<double>(frames) * engine::HeadlessHost::kFrameSeconds));
  // What the frames themselves took, waits between them left out: the figures that compare one
  // build's frame with another's, over the whole run and once past its start-up.
  if (frames > 0) {
    using engine::HeadlessHost;
    const double work = headless_->frameWorkSeconds();
    std::string line = fmt::format("Frame work: {:.4f} s, {:.2f} us a frame", work, work * 1e6 / static_cast<double>(frames));
    if (frames > HeadlessHost::kStartUpFrames) {
      line += fmt::format("; {:.2f} us a frame after the first {}", headless_->settledFrameWorkSeconds() * 1e6 /
                                                                         static_cast<double>(frames - HeadlessHost::kStartUpFrames),
                          HeadlessHost::kStartUpFrames);
    }
    Log::Info(line);
  }
}

int Session::finish(int64_t frames) {
  using engine::Log;
  const Options& options = options_;
  logFrames(frames);
  if (bot_ && options.report) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::fputs(BalanceReport(bot_->results(), seconds).c_str(), stdout);
  }
  if (demoMatch_) {
    std::fputs("\nThat was a bot's match, played headless because there is no display. Flags to try:\n"
               "  --autoplay --seed N --events FILE   a bot's match, reproducible, with its events\n"
               "  --screenshot FILE.png --at S        a picture of the screen S seconds in\n"
               "  --audio-out FILE.wav                the match's music as a WAV file\n"
               "  --help                              every flag\n",
               stdout);
  }
  int exitCode = 0;
  if (screenshot_ && !screenshot_->taken()) {
    Log::Warning(fmt::format("--screenshot: the run ended before {:.2f} s; no screenshot written",
                             options.screenshotAt.value_or(0)));
  } else if (screenshot_ && !screenshot_->written()) {
    exitCode = 1;  // the module said why
  }
  if (bot_ && bot_->gaveUp()) exitCode = 1;
  if (bot_ && options.frames && options.matches && static_cast<int>(bot_->results().size()) < *options.matches &&
      !bot_->gaveUp()) {
    Log::Warning(fmt::format("--frames {} ended the run after {} of the {} matches asked for", *options.frames,
                             bot_->results().size(), *options.matches));
  }
  engine::EventLog::SetMatchTimeSource(nullptr);
  engine::EventLog::Close();
  engine::Preferences::Close();
  return exitCode;
}

#ifdef __EMSCRIPTEN__
void Session::keepNow() {
  // The events file is flushed line by line; the settings are saved at the end of the frame
  // that changed them, unless that save failed or the change came between frames.
  if (engine::Preferences::IsOpen()) engine::Preferences::Save();
  std::fflush(stdout);
}
#endif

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
#ifndef __EMSCRIPTEN__
  try {
    Session session(options);
    if (std::optional<int> refused = session.start()) return *refused;
    return session.finish(session.runLoop());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Fatal: ") + e.what());
    return 1;
  }
#else
  // In a page the loop is the browser's: main() hands it over and returns, and the session
  // lives here until the run ends, when the runtime exits with the run's code.
  static std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options);
    if (std::optional<int> refused = session->start()) {
      session.reset();
      return *refused;
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Fatal: ") + e.what());
    session.reset();
    return 1;
  }
  // A tab out of sight may be closed or discarded without another word: what the end of the run
  // keeps is kept then.
  engine::PageLife::OnHidden([] {
    if (session) session->keepNow();
  });
  session->startLoop([](int64_t frames, std::exception_ptr failure) {
    int exitCode = 1;
    try {
      if (failure) std::rethrow_exception(failure);
      exitCode = session->finish(frames);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Fatal: ") + e.what());
    }
    session.reset();
    emscripten_force_exit(exitCode);
  });
  emscripten_exit_with_live_runtime();
#endif
}
