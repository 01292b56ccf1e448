/*
 * Checks how argument lists become Options: accepted flags land in their fields, refused ones
 * return false with an error that names the problem, and the usage text must state the same ranges
 * as the refusals. Each parse fills an Options of its own, so no value carries over between cases.
 * The replay test chains the calls: a recording command line is parsed, turned back into arguments
 * by PlayShapingArgs, parsed again, and laid over the replaying options by TakePlayShapingFlags.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ReadsEveryFlag) {
  Options o;
  std::string error;
  // Mixes both spellings, "--matches=3" and "--seed 42", and puts flags without a value between
  // the others, so --report must not swallow --size. A failed parse stops the test here, because
  // the checks below dereference optionals.
  ASSERT_TRUE(ParseCommandLine({"--headless", "--autoplay", "--seed", "42", "--matches=3", "--frames", "600",
                                "--duration", "30.5", "--data-dir", "/tmp/x", "--events", "e.jsonl",
                                "--screenshot", "s.png", "--at", "12", "--audio-out", "a.wav", "--platform",
                                "ios", "--resources", "mods", "--songs", "songs.json", "--report", "--size", "1080x1920",
                                "--bot-skill", "casual"},
                               o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.autoplay);
  EXPECT_TRUE(o.report);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.matches, 3);
  EXPECT_EQ(o.frames, 600);
  EXPECT_FLOAT_EQ(*o.duration, 30.5f);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.eventsFile, "e.jsonl");
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_DOUBLE_EQ(*o.screenshotAt, 12.0);
  EXPECT_EQ(o.audioOut, "a.wav");
  EXPECT_EQ(o.platform, "ios");
  EXPECT_EQ(o.resourcesDir, "mods");
  EXPECT_EQ(o.songsFile, "songs.json");
  // The outer parentheses keep the macro from splitting the pair at its comma.
  EXPECT_EQ(o.screenSize, (std::pair{1080, 1920}));
  EXPECT_EQ(o.botSkill, "casual");
}

TEST(CommandLine, ScreenshotWithoutTimeTakesTheFirstFrame) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--screenshot", "s.png"}, o, error));
  EXPECT_DOUBLE_EQ(*o.screenshotAt, 0.0);
}

TEST(CommandLine, RejectsMalformedInput) {
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;
  };
  // Each errorPart needs to be only a part of the message. Values count as a whole: "10x" begins
  // with a valid number and is still refused.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"frames"}, "unknown option frames"},
      {{"--frames"}, "needs a value"},
      {{"--frames", "abc"}, "bad value for --frames"},
      {{"--frames", "-1"}, "bad value for --frames"},
      {{"--frames", "10x"}, "bad value for --frames"},
      {{"--seed", "-3"}, "bad value for --seed"},
      {{"--matches", "0"}, "bad value for --matches"},
      {{"--duration", "0"}, "bad value for --duration"},
      {{"--duration", "nan"}, "bad value for --duration"},
      {{"--duration", "inf"}, "bad value for --duration"},
      {{"--duration", "1e40"}, "bad value for --duration"},  // a match that never ends
      {{"--duration", "3600.5"}, "bad value for --duration"},
      {{"--duration", "0.5"}, "bad value for --duration"},
      {{"--data-dir="}, "bad value for --data-dir"},
      {{"--headless=yes"}, "takes no value"},
      {{"--at", "3"}, "--at needs --screenshot"},
      {{"--size", "1080"}, "bad value for --size"},
      {{"--size", "1080x"}, "bad value for --size"},
      {{"--size", "10x10"}, "bad value for --size"},
      {{"--size", "-800x600"}, "bad value for --size"},
      {{"--bot-skill", "pro"}, "bad value for --bot-skill"},
      // Runs that would go on for days, or wait for a frame no match reaches.
      {{"--frames", "100000001"}, "bad value for --frames"},
      {{"--frames", "9223372036854775807"}, "bad value for --frames"},
      {{"--screenshot", "s.png", "--at", "1e300"}, "bad value for --at"},
      {{"--screenshot", "s.png", "--at", "3900.5"}, "bad value for --at"},
      {{"--record", "a.replay", "--replay", "b.replay"}, "--record and --replay cannot go together"},
      {{"--replay-any-build"}, "--replay-any-build needs --replay FILE"},
      {{"--replay="}, "bad value for --replay"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, o, error)) << c.args.front();
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << "got: " << error;
  }
  // Both ends of the range are allowed: 1 and 3600 pass here, while 0.5 and 3600.5 fail in the
  // table above.
  for (const char* bound : {"1", "3600"}) {
    Options o;
    std::string error;
    EXPECT_TRUE(ParseCommandLine({"--duration", bound}, o, error)) << bound << ": " << error;
  }
  // These upper limits are inclusive too: 100000000 frames pass and 100000001 do not, and a time
  // of 3900 passes where 3900.5 does not.
  for (const std::vector<std::string>& bound : std::vector<std::vector<std::string>>{
           {"--frames", "100000000"}, {"--screenshot", "s.png", "--at", "3900"}}) {
    Options o;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(bound, o, error)) << bound.back() << ": " << error;
  }
}

// The same range text is looked for in the refusal and in the usage, so a limit changed in only
// one of them fails here.
TEST(CommandLine, ARefusedValueAndTheUsageNameWhatEachFlagTakes) {
  struct Case {
    std::vector<std::string> args;
    std::string range;  // in the refusal and on the flag's usage line
  };
  const Case cases[] = {
      {{"--duration", "0.5"}, "1 to 3600"},
      {{"--frames", "-5"}, "0 to 100000000"},
      {{"--screenshot", "s.png", "--at", "4000"}, "0 to 3900"},
      {{"--matches", "0"}, "1 to 2147483647"},
      {{"--seed", "x"}, "0 to 18446744073709551615"},
      {{"--size", "9x9"}, "64 to 8192"},
      {{"--bot-skill", "pro"}, "novice, casual or expert"},
      {{"--platform"}, "android (default), ios"},
  };
  const std::string usage = UsageText();
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, o, error));
    EXPECT_NE(error.find(c.range), std::string::npos) << "got: " << error;
    // The refused flag is the third argument when there are more than two, otherwise the first:
    // the --at case has four and takes index 2, the lone --platform takes index 0. A new case must
    // keep to these positions.
    const std::string& flag = c.args[c.args.size() > 2 ? 2 : 0];
    // The line break and two spaces tie the match to the start of a usage line, and the trailing
    // space stops a flag from matching a longer one with the same beginning.
    const size_t line = usage.find("\n  " + flag + " ");
    ASSERT_NE(line, std::string::npos) << flag << " has no usage line:\n" << usage;
    // The match begins on a line break, so the end of the flag's line is searched from one
    // character later. A range that is missing gives npos, the largest size_t, and fails the
    // comparison as well.
    EXPECT_LT(usage.find(c.range, line), usage.find('\n', line + 1)) << flag << " line lacks " << c.range;
  }
  // Every flag the parser takes has its line.
  for (const char* flag : {"--headless", "--autoplay", "--seed", "--matches", "--frames", "--duration", "--data-dir",
                           "--events", "--screenshot", "--at", "--audio-out", "--platform", "--resources", "--songs",
                           "--size", "--bot-skill", "--report", "--maths-check", "--help"}) {
    EXPECT_NE(usage.find("\n  " + std::string(flag) + " "), std::string::npos) << flag;
  }
}

}  // namespace

// What a replay file keeps of a command line gives back the same play when read again, and
// leaves the outputs and the host to the replaying command line.
TEST(CommandLine, PlayShapingFlagsGoThroughAReplayUnchanged) {
  // The seed is the largest unsigned 64-bit value, so a detour through a signed or floating-point
  // type would show. 7.25 is exact in binary, which lets the duration be compared for equality
  // below.
  Options recorded;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--seed", "18446744073709551615", "--duration", "7.25", "--platform", "ios",
                                "--resources", "mods", "--songs", "s.json", "--autoplay", "--matches", "2",
                                "--bot-skill", "novice", "--size", "1080x1920", "--events", "e.jsonl",
                                "--record", "r.replay"},
                               recorded, error))
      << error;
  Options replaying;
  // Seed 3 and mine.jsonl both clash with the recording: the seed has to give way to the recorded
  // one, the events file has to stay.
  ASSERT_TRUE(ParseCommandLine({"--replay", "r.replay", "--events", "mine.jsonl", "--seed", "3"}, replaying, error));
  Options fromFile;
  ASSERT_TRUE(ParseCommandLine(PlayShapingArgs(recorded), fromFile, error)) << error;
  TakePlayShapingFlags(fromFile, replaying);
  EXPECT_EQ(replaying.seed, 18446744073709551615u);
  EXPECT_TRUE(replaying.seedGiven);
  // An empty optional equals no value, so a lost duration fails here without being dereferenced.
  EXPECT_EQ(replaying.duration, 7.25f);
  EXPECT_EQ(replaying.platform, "ios");
  EXPECT_EQ(replaying.resourcesDir, "mods");
  EXPECT_EQ(replaying.songsFile, "s.json");
  EXPECT_TRUE(replaying.autoplay);
  EXPECT_EQ(replaying.matches, 2);
  EXPECT_EQ(replaying.botSkill, "novice");
  EXPECT_EQ(replaying.screenSize, (std::pair{1080, 1920}));
  EXPECT_EQ(replaying.eventsFile, "mine.jsonl") << "outputs stay the replaying run's";
  EXPECT_EQ(replaying.replayFile, "r.replay");
  EXPECT_TRUE(fromFile.recordFile.empty()) << "a replay never records again by itself";
}
