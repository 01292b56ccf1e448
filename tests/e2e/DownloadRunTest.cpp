// The game binary against song servers that fail, answer with error pages or stall, and the
// checks of what it was asked to write: a run either does what was asked or says why and fails.
#include <gtest/gtest.h>

#include <fstream>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/FolderLock.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/LoopbackServer.h"
#include "support/Mp3Fixture.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The temporary files downloads leave while they run (or when killed).
std::vector<std::string> Partials(const fs::path& folder) {
  std::vector<std::string> out;
  for (const std::string& name : test::FileNames(folder)) {
    // A finished Loop1.mp3 lacks the ".tmp." part and is not listed; whatever follows that part is
    // accepted.
    if (name.find(".mp3.tmp.") != std::string::npos) out.push_back(name);
  }
  return out;
}

// Runs the game against a local song server whose answers follow mode, which a test can switch
// between runs. All runs of one test share the data folder, so a later run meets what an earlier
// one left.
class DownloadRun : public ::testing::Test {
 protected:
  enum class Mode { Error, Portal, Stall, Good };

  DownloadRun() {
    mp3 = test::EncodeMp3(test::Sine(4.0, 220, 0.3f));
    // The pattern takes any song name, so the full song and its layers all get the same bytes.
    server.http.Get(R"(/songs/(.*))", [this](const httplib::Request&, httplib::Response& res) {
      switch (mode.load()) {
        case Mode::Error: res.status = 503; break;
        case Mode::Portal: res.set_content("<html><body>Welcome! Accept the terms</body></html>", "text/html"); break;
        case Mode::Stall:
          // The provider announces the full length but sends 1000 bytes in its first call. The
          // next call, at offset 1000, goes to server.hold(), and the false after it ends the
          // response short. The encoded song must therefore be longer than 1000 bytes.
          res.set_content_provider(mp3.size(), "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return sink.write(reinterpret_cast<const char*>(mp3.data()), 1000);
            server.hold();
            return false;
          });
          break;
        case Mode::Good: res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg"); break;
      }
    });
    // The mp3 data and the route are in place before any request can arrive.
    server.start();
    // One song makes five downloads: Loop.mp3, and Loop1.mp3 to Loop4.mp3 through the {0} in the
    // layer link.
    nlohmann::json list = nlohmann::json::array(
        {{{"_name", "Loop"}, {"_linkFull", server.url("/songs/Loop.mp3")}, {"_linkLayer", server.url("/songs/Loop{0}.mp3")}}});
    test::WriteBytes(songs, list.dump());
  }

  // Every run gets the same events path, and the event counts in the tests hold only if a run
  // starts that file anew.
  test::RunResult play(const std::string& extra = {}) {
    return test::RunGame("--headless --autoplay --seed 3 --duration 6 --songs " + songs.string() + " --data-dir " +
                         data.string() + " --events " + events.string() + " " + extra);
  }

  // Declared ahead of the paths, whose initialisers read it.
  test::TempDir dir;
  fs::path data = dir.path() / "data";
  fs::path songs = dir.path() / "songs.json";
  fs::path events = dir.path() / "events.jsonl";
  std::vector<uint8_t> mp3;
  // Atomic because the test sets it while the server's handler may read it.
  std::atomic<Mode> mode{Mode::Error};
  // Declared last and so destroyed first, while the mp3 and mode its handler uses still exist.
  test::LoopbackServer server;
};

TEST_F(DownloadRun, ABotWithoutItsSongGivesUpThenPlaysOnceAGoodServerAnswers) {
  for (Mode bad : {Mode::Error, Mode::Portal}) {
    mode = bad;
    const auto started = Clock::now();
    test::RunResult r = play();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(40)) << "the run must end by itself";
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Autoplay: the song could not be fetched and loaded in 4 tries; ending the run"),
              std::string::npos)
        << r.output;
    // Four tries of five files, each fetch one line (the last try's slower ones may still run
    // when the bot quits at its first failure).
    std::vector<nlohmann::json> downloads = test::EventsOfKind(events.string(), "download");
    // Three complete tries give 15 lines and the failure that ends the fourth makes 16; four
    // complete tries give 20.
    EXPECT_GE(downloads.size(), 16u);
    EXPECT_LE(downloads.size(), 20u);
    for (const auto& d : downloads) EXPECT_EQ(d["outcome"], "error") << d.dump();
    // The two modes fail for different reasons: one by its status, the other by a content type
    // that is not audio.
    EXPECT_NE(downloads.front()["reason"].get<std::string>().find(bad == Mode::Error ? "HTTP 503" : "text/html"),
              std::string::npos)
        << downloads.front().dump();
    EXPECT_TRUE(test::FileNames(data).count("Loop1.mp3") == 0) << "nothing is stored under a song's name";
  }
  // The data folder is kept, so this run also shows that the failed ones left nothing that blocks
  // a good download.
  mode = Mode::Good;
  test::RunResult r = play();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Match 1: "), std::string::npos) << r.output;
  EXPECT_EQ(test::EventsOfKind(events.string(), "result").size(), 1u);
}

TEST_F(DownloadRun, ADownloadKilledMidwayLeavesNothingAfterTheNextStart) {
  mode = Mode::Stall;
  // SIGKILL while the five downloads hang part way: their temporary files stay behind.
  test::RunResult killed = test::RunGame("--headless --autoplay --songs " + songs.string() + " --data-dir " +
                                         data.string() + " >/dev/null 2>&1 & pid=$!; sleep 3; kill -KILL $pid; wait $pid");
  server.release();
  // Without leftovers from the killed run, the empty list checked after the next start would prove
  // nothing.
  ASSERT_FALSE(Partials(data).empty()) << killed.output;

  mode = Mode::Good;
  test::RunResult r = play();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Partials(data).empty());
  // Comparing every byte catches a 1000-byte piece kept under a song's final name.
  for (const char* f : {"Loop1.mp3", "Loop2.mp3", "Loop3.mp3", "Loop4.mp3", "Loop.mp3"}) {
    EXPECT_EQ(test::ReadBytes(data / f), std::string(mp3.begin(), mp3.end())) << f;
  }
}

TEST(OutputRun, AnOutputThatCannotBeWrittenFailsTheRunAtStart) {
  test::TempDir dir;
  struct Case {
    std::string flag;
    std::string says;
  };
  // Below a plain file: no folder can be made there, whoever runs the test and whatever the
  // machine holds.
  const std::string nowhere = dir.str() + "/a-file";
  std::ofstream(nowhere) << "not a folder";
  // The --audio-out case checks only the start of its message, the other two also the path.
  for (const Case& c : {Case{"--audio-out " + nowhere + "/a.wav", "--audio-out: "},
                        Case{"--screenshot " + nowhere + "/a.png --at 1", "--screenshot: cannot write " + nowhere + "/a.png"},
                        Case{"--events " + nowhere + "/e.jsonl", "Cannot write the events file " + nowhere + "/e.jsonl"}}) {
    const auto started = Clock::now();
    test::RunResult r = test::RunGame("--headless --autoplay --data-dir " + dir.str() + "/data " + c.flag);
    EXPECT_EQ(r.exitCode, 1) << c.flag << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10)) << "reported at start, not after the match";
  }
}

TEST(OutputRun, FramesEndingTheRunBeforeTheMatchesAskedForSaySo) {
  test::TempDir dir;
  test::RunResult r = test::RunGame("--headless --autoplay --matches 2 --frames 300 --data-dir " + dir.str());
  EXPECT_NE(r.output.find("--frames 300 ended the run after 0 of the 2 matches asked for"), std::string::npos)
      << r.output;
}

TEST(OutputRun, ASecondProcessOnTheDataFolderRunsButSavesNoSettings) {
  test::TempDir dir;
  // Held by the test process until the test ends. The game below gets this same folder as its data
  // folder, or the two would not compete for the lock.
  engine::FolderLock first(dir.str());  // the first game, still running
  ASSERT_TRUE(first.held());
  test::RunResult r = test::RunGame("--headless --frames 120 --data-dir " + dir.str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Preferences: another process is writing " + dir.str() +
                          "; this one runs without saving the settings"),
            std::string::npos)
      << r.output;
  // The folder started out empty, so a prefs.json could only come from this run.
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.json")) << "the session count would roll the first one's back";
}

}  // namespace
