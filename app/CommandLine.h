#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

/// The match lengths --duration accepts, in seconds. An hour is far beyond any match and keeps
/// the float match clock exact to well under a frame; what lies outside is a typing error.
inline constexpr double kMinDurationSeconds = 1;
inline constexpr double kMaxDurationSeconds = 3600;
/// The longest run --frames may ask for: 10^8 frames are 19 days at 60 frames a second, and
/// about half a day of a headless run on the virtual clock.
inline constexpr int64_t kMaxFrames = 100'000'000;
/// What a match takes beyond its clock: the main screen and the song's fetch with its retries,
/// the half-time break and its ad, a revive, the result screen.
inline constexpr double kMatchFlowSeconds = 300;
/// The latest --at: a screenshot later than any match can last would wait for ever.
inline constexpr double kMaxScreenshotSeconds = kMaxDurationSeconds + kMatchFlowSeconds;

/// What the command line asked for.
struct Options {
  bool headless = false;
  bool autoplay = false;
  bool report = false;
  bool help = false;
  bool replayAnyBuild = false;
  bool mathsCheck = false;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::optional<int64_t> frames;
  std::optional<int> matches;
  std::optional<float> duration;
  std::optional<double> screenshotAt;
  /// The headless screen's size in pixels (1280x720 when not given).
  std::optional<std::pair<int, int>> screenSize;
  std::string dataDir;
  std::string eventsFile;
  std::string screenshotFile;
  std::string audioOut;
  std::string platform;
  std::string resourcesDir;
  std::string songsFile;
  std::string botSkill;  // novice, casual or expert; empty: expert
  std::string recordFile;
  std::string replayFile;
};

/// The flags of `options` that shape what is played (seed, match length, platform, resources,
/// song list, bot and its skill, matches, screen size), as arguments: what a replay file keeps
/// to play the run again.
std::vector<std::string> PlayShapingArgs(const Options& options);
/// Takes the play-shaping flags of `recorded` into `options`, keeping the rest (outputs, host).
void TakePlayShapingFlags(const Options& recorded, Options& options);

/// Parses argv into `out`. On a malformed command line returns false with `error` saying what
/// was wrong; nothing is thrown.
bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);

/// Whether the command line says nothing about what a run should do (no bot, picture, sound
/// file or frame count): without a display such a run has nothing to show.
bool AsksForNothing(const Options& options);

/// The usage text printed for --help and after a command-line error: a line for each flag with
/// what it takes.
std::string UsageText();
