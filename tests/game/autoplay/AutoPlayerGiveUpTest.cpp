// The headless bot against every way a press of play can fail: each try waits its turn after a
// failure, logs once, and after four the bot ends the run instead of pressing for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/data/RetryBackoff.h"
#include "game/data/SongCtrl.h"
#include "game/shell/MainScene.h"
#include "support/LoopbackServer.h"
#include "support/Mp3Fixture.h"
#include "support/TestHost.h"

namespace {

// Runs a bot in the real main scene against a loopback HTTP server and checks that a press of play
// which keeps failing ends the run. The fixture owns the server and the flags that choose its
// answer; the one test walks through its cases, each with a fresh data folder, scene and log
// capture. Requests are answered off the test thread, so once the server runs both sides touch the
// flags only under the mutex. The retry delays are process-wide statics, shortened for the
// fixture's life and then put back.
class BotGivesUp : public ::testing::Test {
 protected:
  BotGivesUp() {
    RetryBackoff::firstDelay = std::chrono::milliseconds(20);
    RetryBackoff::maxDelay = std::chrono::milliseconds(80);
    mp3 = test::EncodeMp3(test::Sine(1.0, 330, 0.3f));
    half = test::EncodeMp3(test::Sine(0.5, 330, 0.3f));
    server.http.Get(R"(/songs/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      const std::string file = req.matches[1];
      if (broken.count(file)) {
        // Checked before the portal flag, so a file listed as broken gives a 404 whatever else is
        // set.
        res.status = 404;
      } else if (portal) {
        // No status is set, so httplib answers 200: only the body shows that this is not a song.
        res.set_content("<html>Sign in to continue</html>", "text/html");
      } else {
        const std::vector<uint8_t>& body = file == shortFile ? half : mp3;
        res.set_content(std::string(body.begin(), body.end()), "audio/mpeg");
      }
    });
    server.start();
  }
  ~BotGivesUp() override {
    // Stopped first because the handler captures this: the flags, the mutex and the encoded bodies
    // are destroyed before the server member is.
    server.stop();
    RetryBackoff::firstDelay = std::chrono::seconds(1);
    RetryBackoff::maxDelay = std::chrono::seconds(32);
  }

  // The {0} in the layer address stands for the layer number, so layer 2 is requested as
  // Tide2.mp3.
  std::string songList() const {
    return R"([{"_name": "Tide", "_linkFull": ")" + server.url("/songs/Tide.mp3") + R"(", "_linkLayer": ")" +
           server.url("/songs/Tide{0}.mp3") + R"("}])";
  }

  test::LoopbackServer server;
  std::vector<uint8_t> mp3, half;
  std::mutex mutex;
  std::set<std::string> broken;
  bool portal = false;
  std::string shortFile;  // served half as long as the others
};

TEST_F(BotGivesUp, EveryWayAPressCanFailEndsTheRunWithASmallLog) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* failureLine;  // logged on each try
    const char* giveUp;
  };
  const char* fetchGiveUp = "Autoplay: the song could not be fetched and loaded in 4 tries; ending the run";
  const Case cases[] = {
      {"no usable song", [] { SongCtrl::Instance()->_songDTOs.clear(); }, "No songs in the song list",
       "Autoplay: the song list holds no usable song (4 tries); ending the run"},
      {"HTTP errors",
       [&] {
         broken = {"Tide1.mp3", "Tide2.mp3", "Tide3.mp3", "Tide4.mp3", "Tide.mp3"};
       },
       "link ", fetchGiveUp},
      {"an error page", [&] { portal = true; }, "link ", fetchGiveUp},
      {"a layer of another length", [&] { shortFile = "Tide2.mp3"; }, "Song layer ", fetchGiveUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The server outlives the cases, so what the previous case arranged must be undone before
      // the next scene can ask for a song.
      std::lock_guard lock(mutex);
      broken.clear();
      portal = false;
      shortFile.clear();
    }
    test::TempDir data;
    engine::Preferences::Open(data.str());
    engine::Application::setPersistentDataPath(data.str());
    // Declared outside the scene's block, so lines logged while the scene is torn down are checked
    // too.
    engine::LogCapture log;
    {
      test::TestHost host;
      engine::AudioMixer mixer{host.engine(), std::make_unique<engine::NullAudioOutput>()};
      BuildMainScene(host.scene());
      host.step(3);
      std::string error;
      ASSERT_TRUE(SongCtrl::Instance()->LoadSongList(songList(), error)) << error;
      {
        std::lock_guard lock(mutex);
        // Must follow LoadSongList: the first case empties the very list that call has just
        // filled.
        c.arrange();
      }
      AutoPlayer* bot = host.scene().createGameObject("Bot")->addComponent<AutoPlayer>();
      bot->reactionSeconds = 0.05f;
      // Frames at a real pace: the downloads and the delays between tries run on the wall clock.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // The deadline turns a bot that never quits into a failed expectation instead of a hung
      // test.
      while (!host.engine().quitRequested() && std::chrono::steady_clock::now() < deadline) {
        host.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_TRUE(host.engine().quitRequested()) << "the run must end by itself";
      EXPECT_TRUE(bot->gaveUp());
    }
    EXPECT_TRUE(log.has(engine::LogLevel::Error, c.giveUp));
    size_t bytes = 0;
    for (const engine::LogLine& line : log.lines()) bytes += line.text.size() + 1;
    EXPECT_LT(bytes, 100u * 1024) << "the log stays small";
    // Four tries: a failure line on each, and never a line a frame.
    EXPECT_GE(log.count(c.failureLine), 4);
    // Allows five lines a try, 20 in all: the HTTP case breaks five files, the full song and four
    // layers, and each may be reported.
    EXPECT_LE(log.count(c.failureLine), 4 * 5);
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");
  }
}

}  // namespace
