// The game's entry point: reads the flags, prepares persistent storage, builds the main scene
// and runs the loop on the chosen host.
#include <fmt/format.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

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
#include "engine/core/RunOutcome.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TrigSamples.h"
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
#include "engine/platform/PageReplay.h"
#include "engine/platform/Replay.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowHost.h"
#include "engine/render/ScreenshotModule.h"
#include "engine/prefs/LinkScan.h"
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

// The text of the song list named by --songs, or why it cannot be had.
bool ReadSongList(const std::string& path, std::string& text, std::string& why) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    why = ec ? ec.message() : std::generic_category().message(ENOENT);
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    why = "it is a folder, not a song list";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  if (!in) {
    why = "cannot read the file";
    return false;
  }
  text = content.str();
  return true;
}

// The data folder's files that change what a run plays: the stored settings and the songs
// already there (a song present is not fetched, which the events show).
struct StoredState {
  std::optional<std::string> prefs;  // prefs.json's text
  std::vector<std::pair<std::string, uintmax_t>> songs;  // name, size
};

StoredState ReadStoredState(const std::string& dataDir) {
  StoredState state;
  std::error_code ec;
  const std::filesystem::path prefs = std::filesystem::path(dataDir) / "prefs.json";
  if (std::filesystem::is_regular_file(prefs, ec)) {
    std::ifstream in(prefs, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (in) state.prefs = text.str();
  }
  for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && name.size() > 4 && name.ends_with(".mp3")) {
      state.songs.emplace_back(name, entry.file_size(ec));
    }
  }
  std::sort(state.songs.begin(), state.songs.end());
  return state;
}

nlohmann::json RecordingHeader(const Options& options, const std::string& dataDir, const StoredState& stored,
                               bool window, bool bot, bool heardThroughDevice) {
  nlohmann::json songs = nlohmann::json::array();
  for (const auto& [name, size] : stored.songs) songs.push_back({{"name", name}, {"bytes", size}});
  std::error_code ec;
  // A resources folder named relative to here is named whole, so the replay finds it elsewhere;
  // the song list's text goes into the file, so a replay on another machine fetches the same songs.
  Options shaping = options;
  if (!shaping.resourcesDir.empty()) shaping.resourcesDir = std::filesystem::absolute(shaping.resourcesDir, ec).string();
  nlohmann::json songList;
  if (!options.songsFile.empty()) {
    std::ifstream in(options.songsFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (in) songList = text.str();
  }
  return {{"host", window ? "window" : "headless"},
          {"song_list", std::move(songList)},
          {"audio", heardThroughDevice ? "device" : "clock"},
          {"seed", options.seedGiven ? options.seed : 0},
          {"args", PlayShapingArgs(shaping)},
          {"bot", bot},
          {"screen", {engine::Screen::width(), engine::Screen::height()}},
          {"data_dir", std::filesystem::absolute(dataDir, ec).string()},
          {"prefs", stored.prefs ? nlohmann::json(*stored.prefs) : nlohmann::json()},
          {"stored_songs", std::move(songs)},
          // The result screen's layout follows it: its replay must find the buttons where the taps went.
          {engine::PageReplay::kHeaderKey, engine::PageReplay::OffersWhileRecording()}};
}

// A replay's own data folder, made fresh: the recorded settings, and the songs the recorded run
// had stored, copied from where they are still found. Returns false with `why` on failure.
bool PrepareReplayFolder(const nlohmann::json& header, const std::string& folder, const std::string& songSource,
                         std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (!fs::create_directories(folder, ec)) {
    why = ec.message();
    return false;
  }
  if (const auto prefs = header.find("prefs"); prefs != header.end() && prefs->is_string()) {
    std::ofstream(fs::path(folder) / "prefs.json", std::ios::binary) << prefs->get<std::string>();
  }
  const auto songs = header.find("stored_songs");
  if (songs == header.end() || !songs->is_array()) return true;
  for (const nlohmann::json& song : *songs) {
    if (!song.is_object() || !song.value("name", nlohmann::json()).is_string()) continue;
    const std::string name = song["name"].get<std::string>();
    // Only a plain file name is taken from the file: never a path out of the folder.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..") continue;
    const fs::path from = fs::path(songSource) / name;
    const uintmax_t bytes = song.value("bytes", uintmax_t{0});
    if (songSource.empty() || !fs::is_regular_file(from, ec) || fs::file_size(from, ec) != bytes ||
        !fs::copy_file(from, fs::path(folder) / name, ec)) {
      engine::Log::Warning(fmt::format("--replay: the recorded run had {} stored; it is not in {}, so this replay "
                                       "fetches it and its downloads differ",
                                       name, songSource.empty() ? "any folder" : songSource));
    }
  }
  return true;
}

// One run of the game, from its flags to its end: what start() sets up lives until the loop
// is over and finish() has run. Natively the loop runs between the two; in a page the browser
// runs the frames after main() has returned, and finish() comes from the host's end of loop.
class Session {
 public:
  explicit Session(Options options) : options_(std::move(options)) {}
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

  // Declared first, so gone last: a replay's folder goes with the run, however it ends.
  struct RemoveFolder {
    std::string folder;
    ~RemoveFolder() {
      if (folder.empty()) return;
      engine::Preferences::Close();
      engine::Log::CloseFile();
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } replayFolder_;
  Options options_;
  std::unique_ptr<engine::AudioOutput> audioOut_;
  engine::WavFileOutput* wavFile_ = nullptr;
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
  Options& options = options_;

  // --replay: the recorded run's flags that shape play take the place of this command line's.
  engine::ReplayData replay;
  std::string& replayFolder = replayFolder_.folder;
  std::optional<std::string> replaySongList;
  if (!options.replayFile.empty()) {
    std::string error;
    if (!engine::Replay::Load(options.replayFile, replay, error)) {
      std::fprintf(stderr, "sharkarena: --replay %s: %s\n", options.replayFile.c_str(), error.c_str());
      engine::PageReplay::Refused(error, false);
      return 2;
    }
    const std::string recordedBuild = replay.header["build"].get<std::string>();
    if (recordedBuild != engine::Replay::BuildIdentity()) {
      if (!options.replayAnyBuild) {
        std::fprintf(stderr,
                     "sharkarena: --replay %s was recorded by another build (%s; this is %s) and may play "
                     "differently: add --replay-any-build to play it anyway\n",
                     options.replayFile.c_str(), recordedBuild.c_str(), engine::Replay::BuildIdentity().c_str());
        engine::PageReplay::Refused(fmt::format("it was recorded by another build ({}; this is {}) and may play differently",
                                                recordedBuild, engine::Replay::BuildIdentity()),
                                    true);
        return 2;
      }
    }
    std::vector<std::string> recordedArgs;
    const auto args = replay.header.find("args");
    if (args != replay.header.end() && args->is_array()) {
      for (const nlohmann::json& a : *args) {
        if (a.is_string()) recordedArgs.push_back(a.get<std::string>());
      }
    }
    Options recorded;
    if (!ParseCommandLine(recordedArgs, recorded, error)) {
      std::fprintf(stderr, "sharkarena: --replay %s: its flags do not read: %s\n", options.replayFile.c_str(),
                   error.c_str());
      engine::PageReplay::Refused("its flags do not read: " + error, false);
      return 2;
    }
    TakePlayShapingFlags(recorded, options);
    // The recorded song list's text, when the file kept it, in place of a file that may be gone.
    if (const auto list = replay.header.find("song_list"); list != replay.header.end() && list->is_string()) {
      options.songsFile.clear();
      replaySongList = list->get<std::string>();
    }
    options.autoplay = options.autoplay || replay.header.value("bot", false);
    replayFolder = (std::filesystem::temp_directory_path() / fmt::format("sharkarena-replay-{}", ::getpid())).string();
  }

  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  if (!options.platform.empty() && !Application::ParsePlatform(options.platform, platform)) {
    std::fprintf(stderr, "sharkarena: unknown platform '%s'\n%s", options.platform.c_str(), UsageText().c_str());
    return 2;
  }
  Application::setPlatform(platform);

  // An explicit song list that cannot be read is a mistake on the command line: playing the
  // packaged songs instead would hide it.
  std::string songList;
  if (!options.songsFile.empty()) {
    std::string why;
    if (!ReadSongList(options.songsFile, songList, why)) {
      std::fprintf(stderr, "sharkarena: --songs %s: %s\n", options.songsFile.c_str(), why.c_str());
      return 2;
    }
  }

  std::string dataDir = options.dataDir.empty() ? Application::DefaultPersistentDataPath() : options.dataDir;
  if (!replayFolder.empty()) {
    // A replay never plays in a player's folder: its settings and songs are the recorded run's.
    std::string songSource = options.dataDir.empty() ? replay.header.value("data_dir", std::string()) : options.dataDir;
    std::string why;
    if (!PrepareReplayFolder(replay.header, replayFolder, songSource, why)) {
      std::fprintf(stderr, "sharkarena: --replay: cannot make the folder %s: %s\n", replayFolder.c_str(), why.c_str());
      return 1;
    }
    dataDir = replayFolder;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (!std::filesystem::is_directory(dataDir)) {
    std::error_code linkEc;
    if (std::filesystem::is_symlink(dataDir, linkEc)) {
      // create_directories says "File exists" here, which sends the player looking for a file.
      const std::filesystem::path target = std::filesystem::read_symlink(dataDir, linkEc);
      std::fprintf(stderr, "sharkarena: cannot use the data folder %s: it is a link to %s, which is not a folder\n",
                   dataDir.c_str(), target.string().c_str());
    } else {
      std::fprintf(stderr, "sharkarena: cannot use the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
    }
    return 1;
  }
  Application::setPersistentDataPath(dataDir);
  // Links inside the data folder are set aside before anything is written there.
  const std::vector<std::string> linksSetAside = engine::SetAsideLinks(dataDir);
  if (!Log::OpenFile(dataDir + "/sharkarena.log")) {
    Log::Warning(fmt::format("Cannot write the log file in {}: {}", dataDir, std::generic_category().message(errno)));
  }
  for (const std::string& line : linksSetAside) Log::Warning(line);
  // The packaged files are looked for beside the executable, so an installed tree can move.
  if (std::string missing; !Application::LocateDataPath(missing)) {
    Log::Error(missing);
    return 1;
  }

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
    wavFile_ = wav.get();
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

  if (!options.replayFile.empty() && replay.header["build"].get<std::string>() != engine::Replay::BuildIdentity()) {
    Log::Warning(fmt::format("--replay {} was recorded by {}; this is {}: it may play differently",
                             options.replayFile, replay.header["build"].get<std::string>(),
                             engine::Replay::BuildIdentity()));
  }
  const StoredState stored = options.recordFile.empty() ? StoredState{} : ReadStoredState(dataDir);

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
      engine::WindowHost::Config windowConfig;
      windowConfig.icon = "Atlas/ui/logo_mark";  // the logo's fin
      windowConfig.placementFile = dataDir + "/window.txt";
      window_ = std::make_unique<engine::WindowHost>(engine, windowConfig);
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
  demoMatch_ = !window && AsksForNothing(options) && options.replayFile.empty();
  if (demoMatch_) Log::Info("Nothing to show without a display: the bot plays one match headless");

  // --audio-out renders the mix on the game clock into a WAV file in either host; otherwise a
  // window plays through the sound card and a headless run mixes into nothing.
  engine::SdlAudioOutput* soundCard = nullptr;
  // A replay moves the music as the recorded run heard it, frame by frame: a sound card's own
  // clock would move it otherwise, so a replay in a window is silent.
  if (!audioOut_ && window && options.replayFile.empty()) {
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
    std::string error;
    if (!SongCtrl::Instance()->LoadSongList(songList, error)) {
      Log::Error("--songs " + options.songsFile + ": " + error);
      engine::EventLog::Close();
      engine::Preferences::Close();
      return 2;
    }
  } else if (replaySongList) {
    std::string error;
    if (!SongCtrl::Instance()->LoadSongList(*replaySongList, error)) {
      Log::Error("--replay: the recorded song list does not load: " + error + "; using the packaged song list");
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
    // Replaying, the bot's presses and steering come from the recording.
    bot_->observeOnly = !options.replayFile.empty();
    if (!options.botSkill.empty()) bot_->ApplySkill(BotSkill::Named(options.botSkill).value_or(BotSkill{}));
  }
  started_ = std::chrono::steady_clock::now();

  // --screenshot draws the frame at --at seconds offscreen, writes it and ends the run.
  if (!options.screenshotFile.empty()) {
    screenshot_ = std::make_unique<engine::ScreenshotModule>(engine, options.screenshotFile, options.screenshotAt.value_or(0));
  }
  if (!window) {
    headless_ = std::make_unique<engine::HeadlessHost>();
    headless_->realTime = !options.frames && !screenshot_ && !bot_ && options.replayFile.empty();
  }

  if (!options.recordFile.empty()) {
    std::string error;
    if (!engine::Replay::StartRecording(options.recordFile,
                                        RecordingHeader(options, dataDir, stored, window, bot_ != nullptr,
                                                        soundCard != nullptr),
                                        error)) {
      Log::Error(fmt::format("--record: cannot write {}: {}", options.recordFile, error));
      return 1;
    }
  }
  if (!options.replayFile.empty()) engine::Replay::StartPlayback(std::move(replay));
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
  Log::Info(fmt::format("Ran {} frames ({:.2f} s of game time)", frames, engine::Time::preciseUnscaledTime()));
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
  if (demoMatch_ && !engine::RunOutcome::failed() && !(bot_ && bot_->gaveUp())) {  // a match was played
    std::fputs("\nThat was a bot's match, played headless because there is no display. Flags to try:\n"
               "  --autoplay --seed N --events FILE   a bot's match, reproducible, with its events\n"
               "  --screenshot FILE.png --at S        a picture of the screen S seconds in\n"
               "  --audio-out FILE.wav                the match's music as a WAV file\n"
               "  --help                              every flag\n",
               stdout);
  }
  int exitCode = 0;
  if (screenshot_ && !screenshot_->taken()) {
    // Asked for a picture and got none: a script that goes on to use the file must hear it.
    Log::Error(fmt::format("--screenshot: the run ended before {:.2f} s; no screenshot written",
                           options.screenshotAt.value_or(0)));
    exitCode = 1;
  } else if (screenshot_ && !screenshot_->written()) {
    exitCode = 1;  // the module said why
  }
  if (bot_ && bot_->gaveUp()) exitCode = 1;
  if (bot_ && options.frames && options.matches && static_cast<int>(bot_->results().size()) < *options.matches &&
      !bot_->gaveUp()) {
    Log::Warning(fmt::format("--frames {} ended the run after {} of the {} matches asked for", *options.frames,
                             bot_->results().size(), *options.matches));
  }
  if (engine::Replay::playing()) {
    Log::Info(fmt::format("Replay: played {} of the {} frames of {}", engine::Replay::framesPlayed(),
                          engine::Replay::framesTotal(), options.replayFile));
  }
  engine::Replay::Finish();
  engine::EventLog::SetMatchTimeSource(nullptr);
  if (wavFile_) wavFile_->close();  // completes the header: it may fail too
  engine::EventLog::Close();     // so may the last of the events file
  engine::Preferences::Close();
  if (engine::RunOutcome::failed()) exitCode = 1;  // each failure has said what it was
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
  engine::Application::KeepLargeBlocksApart();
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
  if (options.mathsCheck) {
    // A replay plays out alike only where the world's maths gives the same bits: two builds
    // agree when they print the same lines (the browser tests compare the page's with these).
    for (const std::string& line : engine::TrigSampleLines()) std::printf("%s\n", line.c_str());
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
