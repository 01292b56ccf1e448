// Whole runs of the binary that a seed or a replay file must reproduce: the same seed over song
// servers of different speeds, waits for the network, and recorded runs played back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/GameRun.h"
#include "support/LoopbackServer.h"
#include "support/Mp3Fixture.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The events from the first `Play` on, without the run's frame count and clock: what the match
// world did, in match time. The ad stand-in's events are left out: its loads take their own time
// from the start of the run (a rewarded video the fast run still waits for is ready after a slow
// download), as a real ad network's would.
std::vector<nlohmann::json> WorldEventsFromPlay(const fs::path& events) {
  std::vector<nlohmann::json> out;
  bool playing = false;
  for (nlohmann::json& e : test::ReadEvents(events.string())) {
    if (!e.is_object()) continue;
    if (e["kind"] == "bus" && e["msg"] == "Play") playing = true;
    if (!playing || e["kind"] == "ad" || e["kind"] == "analytics") continue;
    e.erase("frame");
    e.erase("t");
    out.push_back(std::move(e));
  }
  return out;
}

// The frames the run's loop went through, from its last log line.
int64_t FramesRun(const std::string& output) {
  std::smatch m;
  static const std::regex ran(R"(Ran (\d+) frames)");
  return std::regex_search(output, m, ran) ? std::stoll(m[1]) : -1;
}

// The run's clock when `msg` went over the bus first; -1 when it never did.
double BusTime(const fs::path& events, const std::string& msg) {
  for (const nlohmann::json& e : test::EventsOfKind(events.string(), "bus")) {
    if (e["msg"] == msg) return e["t"].get<double>();
  }
  return -1;
}

// A song server that answers every request after `delay`.
class SongServer {
 public:
  explicit SongServer(std::chrono::milliseconds delay, int status = 200) : delay_(delay), status_(status) {
    mp3_ = test::EncodeMp3(test::Sine(4.0, 220, 0.3f));
    server_.http.Get(R"(/songs/(.*))", [this](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(delay_);
      if (status_ != 200) {
        res.status = status_;
        return;
      }
      res.set_content(std::string(mp3_.begin(), mp3_.end()), "audio/mpeg");
    });
    server_.start();
  }

  /// A song list naming this server's songs, written to `file`.
  void WriteList(const fs::path& file) const {
    nlohmann::json list = nlohmann::json::array({{{"_name", "Loop"},
                                                  {"_linkFull", server_.url("/songs/Loop.mp3")},
                                                  {"_linkLayer", server_.url("/songs/Loop{0}.mp3")}}});
    test::WriteBytes(file, list.dump());
  }

 private:
  std::chrono::milliseconds delay_;
  int status_;
  std::vector<uint8_t> mp3_;
  test::LoopbackServer server_;
};

TEST(SeededRun, AMatchPlaysTheSameOverAFastAndASlowSongServer) {
  test::TempDir dir;
  struct Run {
    std::chrono::milliseconds delay;
    std::string name;
    test::RunResult result;
    double seconds = 0;
  };
  std::vector<Run> runs{{std::chrono::milliseconds(0), "fast", {}, 0}, {std::chrono::milliseconds(2000), "slow", {}, 0}};
  for (Run& run : runs) {
    SongServer server(run.delay);
    const fs::path songs = dir.path() / (run.name + ".json");
    server.WriteList(songs);
    const auto started = Clock::now();
    run.result = test::RunGame("--headless --autoplay --seed 4 --duration 8 --songs " + songs.string() +
                               " --data-dir " + (dir.path() / run.name).string() + " --events " +
                               (dir.path() / (run.name + ".jsonl")).string());
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  }
  const auto fast = WorldEventsFromPlay(dir.path() / "fast.jsonl");
  const auto slow = WorldEventsFromPlay(dir.path() / "slow.jsonl");
  ASSERT_GT(fast.size(), 10u) << "the fast run played no match";
  for (size_t i = 0; i < std::min(fast.size(), slow.size()); ++i) {
    ASSERT_EQ(fast[i], slow[i]) << "event " << i << " after Play";
  }
  EXPECT_EQ(fast.size(), slow.size());
  // The slow server's two seconds are slept through, not spun: a few frames per network event,
  // and the run's clock moves on by about the time waited.
  const int64_t fastFrames = FramesRun(runs[0].result.output), slowFrames = FramesRun(runs[1].result.output);
  ASSERT_GT(fastFrames, 0) << runs[0].result.output;
  EXPECT_LT(slowFrames - fastFrames, 200) << "frames run while the slow server thought";
  const double later = BusTime(dir.path() / "slow.jsonl", "Play") - BusTime(dir.path() / "fast.jsonl", "Play");
  EXPECT_GT(later, 1.5);
  EXPECT_LT(later, 2.0 + (runs[1].seconds - runs[0].seconds));
}

TEST(WaitingRun, ABotWithoutItsSongSleepsThroughItsRetriesOnTheWallClock) {
  test::TempDir dir;
  SongServer server(std::chrono::milliseconds(0), 503);
  const fs::path songs = dir.path() / "songs.json", events = dir.path() / "events.jsonl";
  server.WriteList(songs);
  const auto started = Clock::now();
  const test::RunResult r = test::RunGame("--headless --autoplay --seed 3 --songs " + songs.string() + " --data-dir " +
                                          (dir.path() / "data").string() + " --events " + events.string());
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("Autoplay: the song could not be fetched and loaded in 4 tries; ending the run"),
            std::string::npos)
      << r.output;
  // Four tries with 1, 2 and 4 s between them: some seven seconds, in a few hundred frames
  // rather than millions. The run's clock follows the wall clock over the waits; between them
  // it runs ahead only by the frames played flat out, the bot's presses (0.4 s each) among them.
  EXPECT_LT(FramesRun(r.output), 2000) << r.output;
  const auto downloads = test::EventsOfKind(events.string(), "download");
  ASSERT_FALSE(downloads.empty());
  for (const nlohmann::json& d : downloads) EXPECT_LT(d["t"].get<double>(), seconds + 4) << d.dump();
  EXPECT_GT(downloads.back()["t"].get<double>(), 6.0);
}

}  // namespace

// One recorded headless match, shared by the replay tests: recording is the slow part.
class ReplayRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    recorded_ = new test::RunResult(test::RunGame("--headless --autoplay --seed 5 --duration 10 --data-dir " +
                                                  (dir_->path() / "data").string() + " --events " +
                                                  Path("recorded.jsonl") + " --record " + Path("match.replay")));
  }
  static void TearDownTestSuite() {
    delete recorded_;
    delete dir_;
  }
  static std::string Path(const std::string& name) { return (dir_->path() / name).string(); }

  test::RunResult replay(const std::string& file, const std::string& events, const std::string& extra = {}) {
    return test::RunGame("--replay " + file + " --headless --events " + Path(events) + " " + extra);
  }

  static test::TempDir* dir_;
  static test::RunResult* recorded_;
};
test::TempDir* ReplayRun::dir_ = nullptr;
test::RunResult* ReplayRun::recorded_ = nullptr;

TEST_F(ReplayRun, AHeadlessMatchPlaysBackToTheSameEventsAndSummary) {
  ASSERT_EQ(recorded_->exitCode, 0) << recorded_->output;
  const test::RunResult r = replay(Path("match.replay"), "replayed.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string recorded = test::ReadBytes(Path("recorded.jsonl"));
  ASSERT_GT(recorded.size(), 1000u);
  EXPECT_TRUE(recorded == test::ReadBytes(Path("replayed.jsonl"))) << "the replay's events differ from the match's";
  // The summary line and the ranking, as the bot prints them at the match's end.
  const auto summary = [](const std::string& out) {
    const size_t from = out.find("\nMatch 1: "), to = out.find("7th - ");
    return from == std::string::npos || to == std::string::npos ? std::string() : out.substr(from, to - from);
  };
  ASSERT_NE(summary(r.output), "") << r.output;
  EXPECT_EQ(summary(r.output), summary(recorded_->output));
  EXPECT_NE(r.output.find("Replay: played"), std::string::npos) << r.output;
}

TEST_F(ReplayRun, ADamagedCutShortOrForeignReplayIsRefusedInOneLineWithExitCode2) {
  ASSERT_EQ(recorded_->exitCode, 0) << recorded_->output;
  const std::string good = test::ReadBytes(Path("match.replay"));
  const size_t body = good.find('\n') + 1;
  std::string damaged = good;
  damaged[body + (good.size() - body) / 2] ^= 0x5a;
  test::WriteBytes(Path("damaged.replay"), damaged);
  test::WriteBytes(Path("cut.replay"), good.substr(0, body + (good.size() - body) / 3));
  std::string foreign = good;
  const size_t build = foreign.find("\"build\":\"") + 9;
  foreign.insert(build, "other ");
  test::WriteBytes(Path("foreign.replay"), foreign);

  struct Case {
    const char* file;
    const char* says;
  };
  for (const Case& c : {Case{"damaged.replay", "damaged"}, Case{"cut.replay", "cut short"},
                        Case{"foreign.replay", "was recorded by another build (other sharkarena"},
                        Case{"missing.replay", "cannot read the file"}}) {
    const test::RunResult r = replay(Path(c.file), std::string(c.file) + ".jsonl");
    EXPECT_EQ(r.exitCode, 2) << c.file << "\n" << r.output;
    EXPECT_NE(r.output.find("sharkarena: --replay " + Path(c.file)), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.file << "\n" << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line\n" << r.output;
  }
  // Asked to, another build's replay plays, with a warning.
  const test::RunResult r = replay(Path("foreign.replay"), "foreign-played.jsonl", "--replay-any-build");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("it may play differently"), std::string::npos) << r.output;
  EXPECT_TRUE(test::ReadBytes(Path("recorded.jsonl")) == test::ReadBytes(Path("foreign-played.jsonl")));
}

// Over a song server, the frames the downloads end on are the network's: the replay finishes
// each on its recorded frame (waiting for it when it comes later), and takes the song list from
// the file, as the list given to the recorded run may be gone.
TEST(ReplayOverNetwork, DownloadsEndOnTheirRecordedFramesAndTheSongListTravelsWithTheFile) {
  test::TempDir dir;
  SongServer server(std::chrono::milliseconds(300));
  const fs::path songs = dir.path() / "songs.json";
  server.WriteList(songs);
  const std::string replay = (dir.path() / "match.replay").string();
  const test::RunResult recorded =
      test::RunGame("--headless --autoplay --seed 6 --duration 5 --songs " + songs.string() + " --data-dir " +
                    (dir.path() / "data").string() + " --events " + (dir.path() / "recorded.jsonl").string() +
                    " --record " + replay);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  fs::remove(songs);
  const test::RunResult r = test::RunGame("--replay " + replay + " --events " + (dir.path() / "replayed.jsonl").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string played = test::ReadBytes(dir.path() / "recorded.jsonl");
  ASSERT_NE(played.find("\"kind\":\"download\""), std::string::npos);
  EXPECT_TRUE(played == test::ReadBytes(dir.path() / "replayed.jsonl")) << r.output;
}
