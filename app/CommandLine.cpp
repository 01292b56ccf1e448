/*
 * Turns argument strings into an Options record and back, and holds the table of flags that both
 * the usage text and the error messages read. Parsing is one pass over the arguments: a name is
 * looked up among the switches, then among the flags with a value, whose setter checks the text
 * and stores it, and rules that join two flags are tested after the pass. A recording takes the
 * reverse path: the flags that shape play are written out as arguments, which a replay parses
 * again and lays over its own options. A new flag therefore needs its table row and its parser
 * entry, and one that shapes play also belongs in both functions at the end.
 */
#include "app/CommandLine.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace {

// The whole text must be the number: "12x" stops at the x and is refused, as are an empty string,
// a leading space or plus sign, and a value too large for T. A refused "12x" has still written 12
// to `out`, so most callers parse into a local first.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(std::string_view text, double& out) {
  // from_chars for floating point is in libstdc++ 11+; strtod would accept leading spaces.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars also reads "inf" and "nan". NaN must be stopped here, because it compares false
  // with both ends of a range and would pass the callers' checks.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// Only flags that give the run a purpose count; --seed or --events alone still leaves it true.
// `frames` is tested for being given, so --frames 0 counts as a request. The caller tests for
// --replay itself.
bool AsksForNothing(const Options& options) {
  return !options.headless && !options.autoplay && !options.report && options.screenshotFile.empty() &&
         options.audioOut.empty() && !options.frames && !options.matches;
}

namespace {

// Each flag with its value and what it accepts: the usage lines and the refusals of bad values
// come from the same words.
struct FlagHelp {
  std::string_view flag;
  std::string_view value;  // empty for a switch
  std::string_view takes;
};

// Built on the first call and kept for the whole run, so the views handed out by Takes() stay
// valid. The order here is the order of the usage lines.
const std::vector<FlagHelp>& Flags() {
  static const std::vector<FlagHelp> flags = {
      {"--headless", "", "no window and no audio device; a virtual clock, as fast as the CPU allows"},
      {"--autoplay", "", "a bot plays through the screens (one match headless)"},
      {"--seed", "N", "seed of the run's random streams, a whole number from 0 to 18446744073709551615"},
      {"--matches", "N", "with --autoplay: matches to play, a whole number from 1 to 2147483647"},
      {"--frames", "N", "frames to run, a whole number from 0 to 100000000"},
      {"--duration", "S", "match length in seconds, 1 to 3600 (default 120)"},
      {"--data-dir", "DIR", "persistent storage, a folder (default $XDG_DATA_HOME/sharkarena)"},
      {"--events", "FILE", "JSON lines of the run's events, written to FILE"},
      {"--screenshot", "FILE", "a PNG of the frame at --at seconds, then the run ends"},
      {"--at", "S", "with --screenshot: seconds after start, 0 to 3900 (default 0)"},
      {"--audio-out", "FILE", "the mixed music on the game clock as a 16-bit stereo WAV file"},
      {"--platform", "NAME", "android (default), ios, osx-editor, windows-editor, linux, or a number"},
      {"--resources", "DIR", "a folder searched before the packaged resources"},
      {"--songs", "FILE", "a JSON song list used instead of the packaged one"},
      {"--size", "WxH", "the headless screen in pixels, each side 64 to 8192 (default 1280x720)"},
      {"--bot-skill", "NAME", "with --autoplay: novice, casual or expert (default)"},
      {"--report", "", "with --autoplay: the balance report over the run's matches"},
      {"--record", "FILE", "a replay of the run: its input and time steps, frame by frame"},
      {"--replay", "FILE", "plays a replay back (headless as fast as it goes, in a window at its pace)"},
      {"--replay-any-build", "", "with --replay: plays a replay that another build wrote"},
      {"--maths-check", "", "prints the world's maths on a fixed table of inputs, as bits (builds must agree)"},
      {"--help", "", "this text"},
  };
  return flags;
}

// Gives an empty view for a flag without a row; the parser then leaves the hint out of its
// message.
std::string_view Takes(std::string_view flag) {
  for (const FlagHelp& f : Flags()) {
    if (f.flag == flag) return f.takes;
  }
  return {};
}

}  // namespace

std::string UsageText() {
  std::string text = "usage: sharkarena [options]\n";
  for (const FlagHelp& f : Flags()) {
    std::string name = std::string(f.flag) + (f.value.empty() ? "" : " " + std::string(f.value));
    // Pads names to 18 columns: "--autoplay" has 10 characters and gets 8 spaces. A name of 18 or
    // more gets one space, and the test keeps the unsigned subtraction from wrapping.
    text += "  " + name + std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') + std::string(f.takes) + "\n";
  }
  return text;
}

// Stops at the first error, leaving in `out` what was stored before it. Nothing is reset at the
// start, so callers pass a fresh Options.
bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error) {
  using Setter = std::function<bool(std::string_view)>;
  // Makes a setter that keeps a reference to the given field of `out`; it lives only as long as
  // the table below. Empty text is refused, so for these fields an empty string can mean "not
  // given".
  auto text = [](std::string& field) {
    return Setter([&field](std::string_view v) {
      field = std::string(v);
      return !v.empty();
    });
  };
  const std::map<std::string_view, bool*> switches = {
      {"--headless", &out.headless}, {"--autoplay", &out.autoplay}, {"--report", &out.report},
      {"--help", &out.help},         {"-h", &out.help},
      {"--replay-any-build", &out.replayAnyBuild}, {"--maths-check", &out.mathsCheck},
  };
  const std::map<std::string_view, Setter> valued = {
      {"--seed", [&](std::string_view v) { return out.seedGiven = ParseInteger(v, out.seed); }},
      {"--frames",
       [&](std::string_view v) {
         int64_t n = 0;
         if (!ParseInteger(v, n) || n < 0 || n > kMaxFrames) return false;
         out.frames = n;
         return true;
       }},
      {"--matches",
       [&](std::string_view v) {
         int n = 0;
         if (!ParseInteger(v, n) || n < 1) return false;
         out.matches = n;
         return true;
       }},
      {"--duration",
       [&](std::string_view v) {
         double s = 0;
         if (!ParseSeconds(v, s) || s < kMinDurationSeconds || s > kMaxDurationSeconds) return false;
         out.duration = static_cast<float>(s);
         return true;
       }},
      {"--at",
       [&](std::string_view v) {
         double s = 0;
         if (!ParseSeconds(v, s) || s < 0 || s > kMaxScreenshotSeconds) return false;
         out.screenshotAt = s;
         return true;
       }},
      {"--size",
       [&](std::string_view v) {
         const size_t x = v.find('x');
         int w = 0, h = 0;
         // The split is at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails
         // because "720x2" is not a whole number.
         if (x == std::string_view::npos || !ParseInteger(v.substr(0, x), w) || !ParseInteger(v.substr(x + 1), h)) {
           return false;
         }
         if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
         out.screenSize = std::pair{w, h};
         return true;
       }},
      {"--data-dir", text(out.dataDir)},
      {"--events", text(out.eventsFile)},
      {"--screenshot", text(out.screenshotFile)},
      {"--audio-out", text(out.audioOut)},
      {"--platform", text(out.platform)},
      {"--resources", text(out.resourcesDir)},
      {"--songs", text(out.songsFile)},
      {"--record", text(out.recordFile)},
      {"--replay", text(out.replayFile)},
      {"--bot-skill",
       [&](std::string_view v) {
         out.botSkill = std::string(v);
         return v == "novice" || v == "casual" || v == "expert";
       }},
  };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    bool inlineValue = false;
    // Only the first equals sign splits, so "--events=a=b.json" names the file "a=b.json". Short
    // flags are not split: "-h=1" is looked up whole and is unknown.
    if (size_t eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    if (auto s = switches.find(arg); s != switches.end()) {
      if (inlineValue) {
        error = "option " + std::string(arg) + " takes no value";
        return false;
      }
      *s->second = true;
      continue;
    }
    auto v = valued.find(arg);
    if (v == valued.end()) {
      error = "unknown option " + std::string(args[i]);
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = "option " + std::string(arg) + " needs a value";
        if (std::string_view takes = Takes(arg); !takes.empty()) error += ": " + std::string(takes);
        return false;
      }
      // Moving `i` on keeps the loop from reading the value as a flag of its own.
      value = args[++i];
    }
    // A flag given twice runs its setter twice, so the last value stands.
    if (!v->second(value)) {
      error = "bad value for " + std::string(arg) + ": '" + std::string(value) + "'";
      if (std::string_view takes = Takes(arg); !takes.empty()) error += ": " + std::string(takes);
      return false;
    }
  }
  // From here on a screenshot time is set exactly when a screenshot file is. These checks wait
  // until all arguments are read, so --at may come before --screenshot.
  if (!out.screenshotFile.empty() && !out.screenshotAt) out.screenshotAt = 0.0;
  if (out.screenshotAt && out.screenshotFile.empty()) {
    error = "--at needs --screenshot FILE";
    return false;
  }
  if (!out.recordFile.empty() && !out.replayFile.empty()) {
    error = "--record and --replay cannot go together";
    return false;
  }
  if (out.replayAnyBuild && out.replayFile.empty()) {
    error = "--replay-any-build needs --replay FILE";
    return false;
  }
  return true;
}

// The result must pass ParseCommandLine again when the recording is replayed. Flags that were not
// given are left out, since an empty text value would be refused there. Flag and value are
// separate elements, so spaces or equals signs in a path need no quoting.
std::vector<std::string> PlayShapingArgs(const Options& o) {
  std::vector<std::string> args;
  auto add = [&](const char* flag, std::string value) {
    args.emplace_back(flag);
    args.push_back(std::move(value));
  };
  if (o.seedGiven) add("--seed", std::to_string(o.seed));
  // The shortest digits that read back as the same float are written: 90.1 is kept as "90.1", not
  // as the longer value the float really holds.
  if (o.duration) add("--duration", fmt::format("{}", *o.duration));
  if (!o.platform.empty()) add("--platform", o.platform);
  if (!o.resourcesDir.empty()) add("--resources", o.resourcesDir);
  if (!o.songsFile.empty()) add("--songs", o.songsFile);
  if (o.autoplay) args.emplace_back("--autoplay");
  if (o.matches) add("--matches", std::to_string(*o.matches));
  if (!o.botSkill.empty()) add("--bot-skill", o.botSkill);
  if (o.screenSize) add("--size", fmt::format("{}x{}", o.screenSize->first, o.screenSize->second));
  return args;
}

// Fields are copied even when the recording left them unset. With --duration 60 next to --replay,
// a recording without a duration clears the 60, and the match has its default length as it did
// when recorded.
void TakePlayShapingFlags(const Options& r, Options& o) {
  o.seed = r.seed;
  o.seedGiven = r.seedGiven;
  o.duration = r.duration;
  o.platform = r.platform;
  o.resourcesDir = r.resourcesDir;
  o.songsFile = r.songsFile;
  o.autoplay = r.autoplay;
  o.matches = r.matches;
  o.botSkill = r.botSkill;
  o.screenSize = r.screenSize;
}
