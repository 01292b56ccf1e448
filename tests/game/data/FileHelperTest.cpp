// Song files fetched from a real loopback server into persistent storage, and loaded as clips.
#include "game/data/FileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/LoopbackServer.h"
#include "support/Mp3Fixture.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Each download test calls fetch(), which runs FileHelper::GetSong as an engine task against one
// of the routes set up here, and then looks at the outcome, the log and the names left in the
// temporary folder. The data path, the timeouts and the size cap are static, so a test may change
// them freely and the destructor puts them back.
class FileHelperTest : public ::testing::Test {
 protected:
  FileHelperTest() {
    engine::Application::setPersistentDataPath(dir.str());
    mp3 = test::EncodeMp3(test::Sine(0.5, 440, 0.5f));
    server.http.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg");
    });
    // What a captive portal, a broken server or a mixed-up address answer with a 200 status.
    server.http.Get("/portal.mp3", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>Log in to the hotel Wi-Fi</body></html>", "text/html");
    });
    // A success status with no bytes at all, so only the length of the body can give the failure
    // away.
    server.http.Get("/empty.mp3", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "audio/mpeg");
    });
    server.http.Get("/noise.mp3", [](const httplib::Request&, httplib::Response& res) {
      std::string noise(8192, '\0');
      uint32_t x = 12345;
      // The fixed seed gives the same bytes in every run, and the unsigned multiplication wraps by
      // definition. The top byte is used because the low bits of such a generator repeat after
      // short periods.
      for (char& c : noise) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
      res.set_content(noise, "application/octet-stream");
    });
    // Real audio behind a large ID3 tag (cover art): the check must look past the tag.
    server.http.Get("/tagged.mp3", [this](const httplib::Request&, httplib::Response& res) {
      const size_t tagBody = 200 * 1024;
      std::string tag = "ID3";
      // The list of characters keeps the two zero bytes; appending a string literal would stop at
      // the first one.
      tag += {'\x03', '\0', '\0'};
      // An ID3 tag stores its size in four bytes of seven bits each, highest first. 204800 becomes
      // 0, 12, 64, 0, since 12 * 16384 + 64 * 128 = 204800.
      for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<char>((tagBody >> shift) & 0x7f));
      tag.append(tagBody, '\0');
      res.set_content(tag + std::string(mp3.begin(), mp3.end()), "audio/mpeg");
    });
    server.http.Get("/missing.mp3", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.http.Get("/stall.mp3", [this](const httplib::Request&, httplib::Response& res) {
      // A chunked answer announces no length, so the client cannot tell from the headers how much
      // is still to come.
      res.set_chunked_content_provider("audio/mpeg", [this](size_t, httplib::DataSink& sink) {
        sink.write("ID3", 3);
        server.hold();  // then nothing more
        return false;
      });
    });
    server.start();
  }
  ~FileHelperTest() override {
    // The handlers use mp3 and the server through this, so the server stops before any member is
    // destroyed.
    server.stop();
    engine::Application::setPersistentDataPath("");
    FileHelper::timeouts = {};
    FileHelper::maxDownloadBytes = FileHelper::kMaxDownloadBytes;
  }

  // Runs GetSong to its end; "ok", "error" or "" when it never ended.
  std::string fetch(const std::string& path, const fs::path& local) {
    // Stays empty until one of the two callbacks runs, which is also what ends the loop below.
    std::string outcome;
    host.engine().tasks().start(nullptr, FileHelper::GetSong(
                                             server.url(path), local.string(), [&] { outcome = "ok"; },
                                             [&] { outcome = "error"; }));
    // The network runs on the wall clock while the frames are virtual: step at a real pace.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (outcome.empty() && std::chrono::steady_clock::now() < deadline) {
      host.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return outcome;
  }

  // The order of the members matters: the mixer is built on the engine of host and goes before it,
  // and mp3 outlives the server that sends it.
  test::TempDir dir;
  std::vector<uint8_t> mp3;
  test::LoopbackServer server;
  test::TestHost host;
  engine::AudioMixer mixer{host.engine(), std::make_unique<engine::NullAudioOutput>()};
};

TEST_F(FileHelperTest, ADownloadIsStoredAndReplacesAnOlderFile) {
  fs::path local = dir.path() / "Reef1.mp3";
  // The temporary stream is closed at the end of this statement, so the old text is on disk before
  // the download starts.
  std::ofstream(local) << "an older and much longer version of the song";
  EXPECT_EQ(fetch("/song.mp3", local), "ok");
  EXPECT_EQ(test::ReadBytes(local), std::string(mp3.begin(), mp3.end()));
}

TEST_F(FileHelperTest, AnHttpErrorIsLoggedWithTheAddressAndWritesNothing) {
  engine::LogCapture log;
  fs::path local = dir.path() / "Reef2.mp3";
  EXPECT_EQ(fetch("/missing.mp3", local), "error");
  EXPECT_TRUE(log.has(LogLevel::Error, "link " + server.url("/missing.mp3")));
  EXPECT_EQ(log.count("HTTP 404"), 1);  // the request's error text follows (the port may hold "404")
  EXPECT_FALSE(fs::exists(local));
  // Counting every entry, and not just looking for the song, also rules out a partial file under
  // another name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 0);
}

TEST_F(FileHelperTest, ABodyThatIsNotAudioFailsWithTheReasonAndStoresNothing) {
  // The event log lives in the same folder, which is why its name is the one entry expected there
  // after each failure.
  const std::string events = (dir.path() / "events.jsonl").string();
  ASSERT_TRUE(engine::EventLog::Open(events));
  struct Case {
    const char* path;
    std::vector<std::string> logHas;  // in the error line after "link ..."
  };
  // The order counts: the events are later picked by position, with the portal page at 0 and the
  // tagged song at 3.
  for (const Case& c : {Case{"/portal.mp3", {"not MP3 audio", "HTTP 200", "Content-Type text/html", "<html><body>Log"}},
                        Case{"/empty.mp3", {"empty", "HTTP 200", "0 bytes"}},
                        Case{"/noise.mp3", {"not MP3 audio", "application/octet-stream", "8192 bytes"}}}) {
    SCOPED_TRACE(c.path);
    // A new capture for each case keeps the lines of the case before out of the count.
    engine::LogCapture log;
    fs::path local = dir.path() / "Reef1.mp3";
    EXPECT_EQ(fetch(c.path, local), "error");
    EXPECT_TRUE(log.has(LogLevel::Error, "link " + server.url(c.path)));
    const std::vector<engine::LogLine> lines = log.lines();
    // The first line carries the address and the second the reason. The check must stop the test
    // here, because lines[1] is read next.
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& part : c.logHas) EXPECT_NE(lines[1].text.find(part), std::string::npos) << lines[1].text;
    EXPECT_EQ(test::FileNames(dir.path()), std::set<std::string>{"events.jsonl"}) << "nothing under any name";
  }
  // This runs while the event log is still open, so that the one success becomes the fourth
  // download event.
  EXPECT_EQ(fetch("/tagged.mp3", dir.path() / "Reef2.mp3"), "ok");
  engine::EventLog::Close();

  std::vector<nlohmann::json> downloads = test::EventsOfKind(events, "download");
  ASSERT_EQ(downloads.size(), 4u);
  EXPECT_EQ(downloads[0]["address"], server.url("/portal.mp3"));
  EXPECT_EQ(downloads[0]["outcome"], "error");
  EXPECT_NE(downloads[0]["reason"].get<std::string>().find("text/html"), std::string::npos);
  EXPECT_EQ(downloads[3]["outcome"], "ok");
  EXPECT_EQ(downloads[3]["reason"], "");
  // The count covers the whole body: the tag alone is 204800 bytes, so the audio behind it takes
  // the total above that.
  EXPECT_GT(downloads[3]["bytes"].get<uint64_t>(), 200u * 1024);
}

TEST_F(FileHelperTest, ADownloadOverTheSizeCapIsStoppedThere) {
  // The test relies on the encoded half second being larger than 1000 bytes.
  FileHelper::maxDownloadBytes = 1000;
  engine::LogCapture log;
  EXPECT_EQ(fetch("/song.mp3", dir.path() / "Reef1.mp3"), "error");
  EXPECT_EQ(log.count("cap of 1000 bytes"), 1);
  EXPECT_TRUE(test::FileNames(dir.path()).empty());
}

TEST_F(FileHelperTest, AStalledServerIsGivenUpAndLeavesNoFile) {
  // Three bytes followed by silence stay far below 100 bytes per second, so one second of that is
  // enough to give up.
  FileHelper::timeouts.lowSpeedBytesPerSecond = 100;
  FileHelper::timeouts.lowSpeedSeconds = 1;
  fs::path local = dir.path() / "Reef3.mp3";
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(fetch("/stall.mp3", local), "error");
  // The bound lies below the ten seconds after which fetch() itself stops waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  // Lets the handler return from hold() now that the client has gone.
  server.release();
  EXPECT_FALSE(fs::exists(local));
}

TEST_F(FileHelperTest, LoadSongGivesTheClipOrCallsOnErrorAndSetsAnUnusableFileAside) {
  // One good file, one that is no audio, and no file at all for Tide9. LoadSong is given the name
  // without the extension.
  test::WriteMp3(dir, "Tide1.mp3", test::Sine(1.0, 440, 0.5f));
  test::WriteFile(dir, "Tide2.mp3", {'<', 'h', 't', 'm', 'l', '>'});  // an error page saved as a song
  struct Case {
    const char* name;
    bool loads;
  };
  for (Case c : {Case{"Tide1", true}, Case{"Tide2", false}, Case{"Tide9", false}}) {
    std::shared_ptr<const engine::AudioClip> clip;
    bool failed = false;
    host.engine().tasks().start(nullptr, FileHelper::LoadSong(
                                             c.name, [&](std::shared_ptr<const engine::AudioClip> got) { clip = got; },
                                             [&] { failed = true; }));
    // Nothing waits for a network here, so the frames run without the pauses of fetch(); 600 of
    // them bound a load that never calls back.
    for (int i = 0; i < 600 && !clip && !failed; ++i) host.step();
    EXPECT_EQ(clip != nullptr, c.loads) << c.name;
    EXPECT_EQ(failed, !c.loads) << c.name;
    if (clip) {
      EXPECT_NEAR(clip->length(), 1.0f, 0.01f);
    }
  }
  // The error page no longer stands under the song's name, where every later play would take it
  // for the song; it is kept beside it.
  std::set<std::string> names = test::FileNames(dir.path());
  // Two names also mean that the failed load of Tide9 left nothing behind.
  ASSERT_EQ(names.size(), 2u);
  // The set is sorted, so the good file comes first and the renamed one last. The ending after
  // "broken-" is not fixed, hence the comparison of the beginning only.
  EXPECT_EQ(*names.begin(), "Tide1.mp3");
  EXPECT_EQ(names.rbegin()->rfind("Tide2.mp3.broken-", 0), 0u) << *names.rbegin();
}

}  // namespace
