// Song files fetched from a real loopback server into persistent storage, and loaded as clips.
#include "game/data/FileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/LoopbackServer.h"
#include "support/Mp3Fixture.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

class FileHelperTest : public ::testing::Test {
 protected:
  FileHelperTest() {
    engine::Application::setPersistentDataPath(dir.str());
    mp3 = test::EncodeMp3(test::Sine(0.5, 440, 0.5f));
    server.http.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg");
    });
    server.http.Get("/missing.mp3", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.http.Get("/stall.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("audio/mpeg", [this](size_t, httplib::DataSink& sink) {
        sink.write("ID3", 3);
        server.hold();  // then nothing more
        return false;
      });
    });
    server.start();
  }
  ~FileHelperTest() override {
    server.stop();
    engine::Application::setPersistentDataPath("");
    FileHelper::timeouts = {};
  }

  // Runs GetSong to its end; "ok", "error" or "" when it never ended.
  std::string fetch(const std::string& path, const fs::path& local) {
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

  test::TempDir dir;
  std::vector<uint8_t> mp3;
  test::LoopbackServer server;
  test::TestHost host;
  engine::AudioMixer mixer{host.engine(), std::make_unique<engine::NullAudioOutput>()};
};

TEST_F(FileHelperTest, ADownloadIsStoredAndReplacesAnOlderFile) {
  fs::path local = dir.path() / "Reef1.mp3";
  std::ofstream(local) << "an older and much longer version of the song";
  EXPECT_EQ(fetch("/song.mp3", local), "ok");
  EXPECT_EQ(test::ReadBytes(local), std::string(mp3.begin(), mp3.end()));
}

TEST_F(FileHelperTest, AnHttpErrorIsLoggedWithTheAddressAndWritesNothing) {
  engine::LogCapture log;
  fs::path local = dir.path() / "Reef2.mp3";
  EXPECT_EQ(fetch("/missing.mp3", local), "error");
  EXPECT_TRUE(log.has(LogLevel::Error, "link " + server.url("/missing.mp3")));
  EXPECT_EQ(log.count("404"), 1);  // the request's error text follows
  EXPECT_FALSE(fs::exists(local));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 0);
}

TEST_F(FileHelperTest, AStalledServerIsGivenUpAndLeavesNoFile) {
  FileHelper::timeouts.lowSpeedBytesPerSecond = 100;
  FileHelper::timeouts.lowSpeedSeconds = 1;
  fs::path local = dir.path() / "Reef3.mp3";
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(fetch("/stall.mp3", local), "error");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  server.release();
  EXPECT_FALSE(fs::exists(local));
}

TEST_F(FileHelperTest, LoadSongGivesTheClipOrCallsOnError) {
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
    for (int i = 0; i < 600 && !clip && !failed; ++i) host.step();
    EXPECT_EQ(clip != nullptr, c.loads) << c.name;
    EXPECT_EQ(failed, !c.loads) << c.name;
    if (clip) {
      EXPECT_NEAR(clip->length(), 1.0f, 0.01f);
    }
  }
}

}  // namespace
