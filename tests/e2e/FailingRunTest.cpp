// Runs that cannot do what they were asked: damaged assets, outputs that fail part way, song
// lists that cannot be read. Each ends by itself, says why in a few lines, and exits non-zero;
// none passes for a success.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/data/SongCtrl.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each test prepares a fault in its own temporary folder, runs the game headless with the bot,
// then judges it by exit code and printed text. Code 1 stands for a run that had to give up, 2 for
// a song list refused on the command line, and 0 appears only where undamaged songs are left to
// play. Count serves the checks on how often a message may appear, while a plain find is enough
// where it must merely be present or absent. The search moves on by one character after each hit,
// so overlapping matches count too.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FailingRun, ADamagedSongAssetDropsOnlyThatSongAndWithNoSongLeftTheBotGivesUp) {
  struct Case {
    std::vector<const char*> damaged;
    int exitCode;
    const char* says;
  };
  for (const Case& c : {Case{{"Reef"}, 0, "Match 1: "},
                        Case{{"Reef", "Abyss", "Tide"},
                             1,
                             "Autoplay: the song list holds no usable song (4 tries); ending the run"}}) {
    SCOPED_TRACE(c.damaged.size());
    test::TempDir dir;
    // The folder given to --resources mirrors asset names: mods/Songs/Reef.asset stands in for the
    // asset the game reports as Songs/Reef.
    fs::create_directories(dir.path() / "mods/Songs");
    for (const char* song : c.damaged)
      test::WriteBytes(dir.path() / "mods/Songs" / (std::string(song) + ".asset"), "");
    const auto started = Clock::now();
    test::RunResult r = test::RunGame("--headless --autoplay --duration 5 --data-dir " + dir.str() +
                                      "/data --resources " + dir.str() + "/mods");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30)) << "the run must end by itself";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // The song's name is part of the text searched for, so with three damaged songs each needs its
    // own single line; one repeated three times would fail.
    for (const char* song : c.damaged) {
      EXPECT_EQ(
          Count(r.output, std::string("missing asset 'Songs/") + song + "'; the list goes on without it"), 1)
          << r.output;
    }
    // The bot gives up after 4 tries, so a handful of lines is expected; a message printed on
    // every frame would go far past 10.
    EXPECT_LT(Count(r.output, "No songs in the song list"), 10) << "one line a try, not one a frame";
    EXPECT_LT(fs::file_size(dir.path() / "data/sharkarena.log"), 100u * 1024);
    EXPECT_FALSE(fs::exists(dir.path() / "data/sharkarena.log.1")) << "the log never rotated";
  }
}

TEST(FailingRun, AMissingOrBrokenSceneOrWindowTemplateEndsTheRunAtOnce) {
  struct Case {
    const char* file;  // under the resources folder, replaced by text that is no template
    const char* says;
  };
  for (const Case& c :
       {Case{"Scenes/Main.json",
             "The main scene template Scenes/Main is missing or broken; the game cannot start"},
        Case{"UI/UI_UIMain.json",
             "The window template UI/UI_UIMain is missing or broken; the game cannot go on"},
        Case{"UI/UI_UIIngame.json",
             "The window template UI/UI_UIIngame is missing or broken; the game cannot go on"}}) {
    SCOPED_TRACE(c.file);
    test::TempDir dir;
    // c.file carries its own subfolder, so the parent to create is mods/Scenes for the first case
    // and mods/UI for the other two.
    fs::create_directories((dir.path() / "mods" / c.file).parent_path());
    test::WriteBytes(dir.path() / "mods" / c.file, "{ not a template");
    const auto started = Clock::now();
    // No --duration is given here, so a zero exit at a time limit cannot hide a run that carried
    // on without its template.
    test::RunResult r = test::RunGame("--headless --autoplay --data-dir " + dir.str() + "/data --resources " +
                                      dir.str() + "/mods");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20)) << "a bot never idles for ever";
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, c.says), 1) << r.output;
  }
}

TEST(FailingRun, AnOutputThatFailsPartWayFailsTheRunOnceAndKeepsWholeLines) {
  test::TempDir dir;
  const std::string events = dir.str() + "/events.jsonl";
  // The song is in the data folder already, so the only file that grows is the events file.
  fs::create_directories(dir.path() / "data");
  // The four numbered parts are the song's layers and the empty one gives Reef.mp3, the full mix.
  // They are copied once, before the loop, because all three cases share this data folder.
  for (const char* part : {"1", "2", "3", "4", ""}) {
    fs::copy_file(SongCtrl::GeneratedSongsFolder() + "/Reef" + part + ".mp3",
                  dir.path() / "data" / (std::string("Reef") + part + ".mp3"));
  }
  struct Case {
    std::string flags;
    // Shell text put in front of the command. An ignored signal stays ignored in the started
    // program, so a write past the limit returns an error to the game instead of killing it.
    std::string shell;
    std::string says;
  };
  // /dev/full fails every write. A file size limit (its signal ignored, as a full disk is quiet)
  // stops the events file part way through a line.
  for (const Case& c :
       {Case{"--events /dev/full", "", "Cannot write the events file /dev/full: No space left on device"},
        Case{"--audio-out /dev/full", "", "Cannot write the audio file /dev/full: "},
        Case{"--events " + events, "trap '' XFSZ; ulimit -f 64; ",
             "Cannot write the events file " + events}}) {
    SCOPED_TRACE(c.flags);
    test::RunResult r =
        test::RunGame("--headless --autoplay --data-dir " + dir.str() + "/data " + c.flags, c.shell);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, c.says), 1) << r.output;
    EXPECT_EQ(r.output.find("Match 1: "), std::string::npos) << "the run ends at the failure";
  }
  // Only the last case writes to this path, so the file holds what that run left behind when its
  // limit stopped it.
  const std::string text = test::ReadBytes(events);
  // In a POSIX shell ulimit -f counts 512-byte blocks, so 64 allows 32 KiB, and 16 KiB shows the
  // run got well into its output. This must stay an ASSERT: back() below is undefined on an empty
  // string.
  ASSERT_GT(text.size(), 16u * 1024) << "the limit was reached during the match";
  EXPECT_EQ(text.back(), '\n') << "the file ends with a whole line";
  for (const nlohmann::json& line : test::ReadEvents(events)) EXPECT_TRUE(line.is_object());
}

TEST(FailingRun, ASongListThatCannotBeReadFailsTheRunWithTheReason) {
  test::TempDir dir;
  test::WriteBytes(dir.path() / "page.json", "<html>not a list</html>");
  fs::create_directories(dir.path() / "folder");
  struct Case {
    std::string file;
    const char* says;
  };
  for (const Case& c : {Case{dir.str() + "/missing.json", "No such file or directory"},
                        Case{dir.str() + "/folder", "it is a folder, not a song list"},
                        Case{dir.str() + "/page.json", "expected a JSON list of songs"}}) {
    test::RunResult r =
        test::RunGame("--headless --autoplay --songs " + c.file + " --data-dir " + dir.str() + "/data");
    // 2 is also the exit code for malformed flags: an unreadable list counts as a bad command
    // line, not as a match that failed.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--songs " + c.file + ": " + c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Match 1: "), std::string::npos) << "the packaged songs are not played instead";
  }
}

}  // namespace
