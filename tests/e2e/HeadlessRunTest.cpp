// Runs the real executable the way a player or a tool would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/TrigSamples.h"
#include "support/GameRun.h"
#include "support/TestHost.h"

namespace {

using test::ReadEvents;
using test::RunGame;
using test::RunResult;

// Everything the run writes goes under the temporary folder through --data-dir and --events, so a
// run starts with no saved data from another one. The run's output is attached to the checks,
// since the child's text is the only clue when one fails.
TEST(HeadlessRun, RunsTheOpeningSequenceAndExits) {
  test::TempDir dir;
  std::string events = dir.str() + "/events.jsonl";
  RunResult r = RunGame("--headless --frames 600 --data-dir " + dir.str() + "/data --events " + events);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("RefDataMgr Init End!!!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Ran 600 frames"), std::string::npos) << r.output;

  std::vector<nlohmann::json> lines = ReadEvents(events);
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    // Every event must carry these four fields whatever its kind, so a reader can place it in time
    // without knowing the kind.
    for (const char* field : {"frame", "t", "match_t", "kind"}) EXPECT_TRUE(line.contains(field)) << field;
  }
  auto firstBus = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["kind"] == "bus"; });
  // This has to be an ASSERT: the next two checks dereference the iterator.
  ASSERT_NE(firstBus, lines.end());
  EXPECT_EQ((*firstBus)["msg"], "Init");
  EXPECT_EQ((*firstBus)["frame"], 1);  // the opening sequence runs on the first frame
  // The log file lives in persistent storage.
  std::ifstream log(dir.str() + "/data/sharkarena.log");
  EXPECT_TRUE(log.good());
}

TEST(HeadlessRun, WithoutADisplayAndWithoutFlagsABotMatchIsPlayedAndTheFlagsToTryArePrinted) {
  // The variables are removed, not emptied, and stay removed for the rest of this test process.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  test::TempDir dir;
  RunResult r = RunGame("--duration 8 --data-dir " + dir.str() + "/data");  // --duration only shortens it
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("No display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Match 1: "), std::string::npos) << r.output;
  for (const char* flag : {"--autoplay", "--screenshot", "--audio-out"}) {
    EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
  }
}

// The command string relies on a shell: the game goes to the background, is killed by its pid, and
// the wait lets it print its closing "Ran N frames" line before the shell ends.
TEST(HeadlessRun, AHeadlessRunThatNothingEndsKeepsToTheWallClock) {
  test::TempDir dir;
  // Killed after two seconds of wall time: paced, it has run about 120 frames, not millions.
  RunResult r = RunGame("--headless --data-dir " + dir.str() + "/data 2>&1 & pid=$!; sleep 2; kill $pid; wait $pid");
  const size_t at = r.output.find("Ran ");
  ASSERT_NE(at, std::string::npos) << r.output;
  // Skipping the four characters of "Ran " puts stol on the first digit, and it stops at the next
  // space: "Ran 120 frames" gives 120.
  const long frames = std::stol(r.output.substr(at + 4));
  EXPECT_GT(frames, 30);
  EXPECT_LT(frames, 400);
}

TEST(HeadlessRun, MalformedCommandLinesGetUsageAndExitCode2) {
  // In order: an unknown flag, a flag without its value, a value that is no number, an unknown
  // platform, and a number that is well formed but beyond the range of a float (about 3.4e38).
  for (const char* args : {"--bogus", "--frames", "--frames nope", "--platform nowhere --headless --frames 1",
                           "--headless --autoplay --duration 1e40"}) {
    RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find("usage: sharkarena"), std::string::npos) << args;
  }
}

// The lines another build (the page) is compared with: the maths' fixed table, and nothing else.
TEST(HeadlessRun, MathsCheckPrintsTheMathsTableAndEnds) {
  RunResult r = RunGame("--maths-check");
  EXPECT_EQ(r.exitCode, 0);
  std::string expected;
  for (const std::string& line : engine::TrigSampleLines()) expected += line + "\n";
  EXPECT_EQ(r.output, expected);
}

TEST(HeadlessRun, HelpPrintsUsage) {
  RunResult r = RunGame("--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("--headless"), std::string::npos);
}

}  // namespace
