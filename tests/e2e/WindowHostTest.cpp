// The game in a real window, on a virtual X server (Xvfb) started by the test itself.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowHost.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/ScopedEnv.h"
#include "support/TestHost.h"

namespace {

// An Xvfb of our own: it picks a free display number itself and tells us through a pipe.
using test::ScopedEnv;

class Xvfb {
 public:
  static std::optional<std::string> Find() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "Xvfb";
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
    return std::nullopt;
  }

  explicit Xvfb(const std::string& binary) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      // Quiet: Xvfb's start-up chatter would land in the test output.
      std::freopen("/dev/null", "w", stderr);
      execl(binary.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  /// ":N", or empty when the server did not come up.
  [[nodiscard]] const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Holds up the tenth frame, the way a slow frame would.
class StallOnce : public engine::Component {
 public:
  static constexpr double kSeconds = 0.12;

 protected:
  void update() override {
    if (++frames_ == 10) std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
  }

 private:
  int frames_ = 0;
};

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<std::string> binary = Xvfb::Find();
    if (!binary) GTEST_SKIP() << "Xvfb not installed (Debian package xvfb; scripts/setup installs it)";
    xvfb.emplace(*binary);
    ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
  }

  std::optional<Xvfb> xvfb;
  test::TempDir dir;
};

TEST_F(WindowHostTest, TheGameOpensItsWindowByDefaultAndScreenshotsWhatItShows) {
  std::string png = dir.str() + "/window.png";
  ScopedEnv env{{"DISPLAY", xvfb->display()}, {"SDL_AUDIODRIVER", "dummy"}};
  test::RunResult r = test::RunGame("--screenshot " + png + " --at 0.5 --data-dir " + dir.str() + "/data");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("headless"), std::string::npos) << r.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.output, m, std::regex(R"(Window 1280x720 \(drawable (\d+)x(\d+), x11\))"))) << r.output;
  const int drawableWidth = std::stoi(m[1]), drawableHeight = std::stoi(m[2]);
  ASSERT_TRUE(std::regex_search(r.output, m, std::regex(R"(Ran (\d+) frames)"))) << r.output;
  EXPECT_GE(std::stoi(m[1]), 5) << "half a second on the real clock is a few frames";

  engine::Resources::SetOverrideFolder(dir.str());
  auto shot = engine::Resources::LoadTexture("window");
  engine::Resources::SetOverrideFolder("");
  ASSERT_TRUE(shot) << "no PNG at " << png << "\n" << r.output;
  EXPECT_EQ(shot->width, drawableWidth);
  EXPECT_EQ(shot->height, drawableHeight);
  size_t differing = 0;
  for (size_t i = 0; i < shot->pixels.size(); i += 4) {
    for (size_t k = 0; k < 3; ++k) {
      if (shot->pixels[i + k] != shot->pixels[k]) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_GT(differing, shot->pixels.size() / 4 / 10) << "the picture is nearly one colour";
}

// The bot plays a six-second match in the window; the shot is taken while the result screen
// is up (it opens a second after the match and the bot reads it for a few seconds). On the real
// clock a seed may lose and spend the shot's time on a revive video: the next seed is tried.
TEST_F(WindowHostTest, ABotPlayedMatchEndsOnTheResultScreenInTheWindow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a real-clock timing test: a sanitizer build loads the song too slowly to keep the match's timing";
#endif
  const std::string png = dir.str() + "/result.png", events = dir.str() + "/events.jsonl";
  ScopedEnv env{{"DISPLAY", xvfb->display()}, {"SDL_AUDIODRIVER", "dummy"}};
  bool shown = false;
  std::string output;
  for (int seed = 1; seed <= 4 && !shown; ++seed) {
    std::filesystem::remove(png);
    test::RunResult r = test::RunGame("--autoplay --seed " + std::to_string(seed) + " --duration 6 --screenshot " +
                                      png + " --at 10.3 --events " + events + " --data-dir " + dir.str() + "/data");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    output = r.output;
    double resultAt = -1, leftAt = -1;
    for (const auto& e : test::ReadEvents(events)) {
      if (e["kind"] == "result" && resultAt < 0) resultAt = e["t"].get<double>();
      if (resultAt >= 0 && e["kind"] == "state" && e["from"] != "Init" && e["to"] == "Init") leftAt = e["t"].get<double>();
    }
    shown = resultAt > 0 && resultAt < 10.3 && (leftAt < 0 || leftAt > 10.3);
  }
  ASSERT_TRUE(shown) << "no seed from 1 to 4 had the result screen up at the shot\n" << output;
  engine::Resources::SetOverrideFolder(dir.str());
  auto shot = engine::Resources::LoadTexture("result");
  engine::Resources::SetOverrideFolder("");
  ASSERT_TRUE(shot) << output;
  EXPECT_EQ(shot->width, 1280);
}

// Xvfb has no sound card: ALSA's library, which SDL tries, would print its own lines about each
// card it cannot find. The player gets the game's one warning (or, with a card, the device).
TEST_F(WindowHostTest, WithoutASoundCardTheSoundLibraryPrintsNothingOfItsOwn) {
  ScopedEnv env{{"DISPLAY", xvfb->display()}, {"SDL_AUDIODRIVER", "alsa"}};
  test::RunResult r = test::RunGame("--frames 10 --data-dir " + dir.str() + "/data");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  EXPECT_TRUE(r.output.find("No audio: ") != std::string::npos || r.output.find("Audio device open") != std::string::npos)
      << r.output;
}

TEST_F(WindowHostTest, RunsFramesOnTheRealClockAtSixtyASecond) {
  ScopedEnv env{{"DISPLAY", xvfb->display()}};
  test::TestHost host;
  engine::WindowHost window(host.engine());
  ASSERT_TRUE(window.ok()) << window.error();
  int ww = 0, wh = 0, dw = 0, dh = 0;
  window.sizes(ww, wh, dw, dh);
  EXPECT_EQ(ww, 1280);
  EXPECT_EQ(wh, 720);
  EXPECT_EQ(engine::Screen::width(), dw) << "the UI lays out on the drawable size";
  EXPECT_EQ(engine::Screen::height(), dh);

  host.scene().createGameObject("Stall")->addComponent<StallOnce>();
  const double before = engine::Time::preciseUnscaledTime();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(window.run(30), 30);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double game = engine::Time::preciseUnscaledTime() - before;
  // 30 frames at 60 a second are half a second, paced by sleeping (the upper bound leaves room
  // for a busy machine); the stalled frame counts for the time it really took.
  EXPECT_GT(wall, 0.45 + StallOnce::kSeconds);
  EXPECT_LT(wall, 3.0);
  EXPECT_GT(game, 0.45 + StallOnce::kSeconds) << "the clock is the real one, not one frame per loop";
  EXPECT_NEAR(game, wall, 0.1);
}

// The window comes back as the player left it: its size and position from the file beside the
// settings, and a position on a display that is no longer there brought back onto this one.
TEST_F(WindowHostTest, TheWindowOpensWhereAndHowLargeItWasLeft) {
  ScopedEnv env{{"DISPLAY", xvfb->display()}, {"SDL_AUDIODRIVER", "dummy"}};
  const std::string data = dir.str() + "/data", file = data + "/window.txt";
  auto readFile = [&file] {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  test::RunResult first = test::RunGame("--frames 3 --data-dir " + data);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(readFile().find("\n320 180 1280 720 0\n"), std::string::npos)
      << "the default window, centred on the 1920x1080 screen, is remembered:\n" << readFile();

  struct Case {
    const char* what;
    const char* saved;
    const char* opens;   // the log line's size
    const char* stored;  // the values written back at the end
  } cases[] = {
      {"where it was left", "sharkarena-window 1\n100 50 800 600 0\n", "Window 800x600", "100 50 800 600 0"},
      {"on a display that is gone", "sharkarena-window 1\n5000 3000 800 600 0\n", "Window 800x600", "560 240 800 600 0"},
      {"a damaged file", "sharkarena-window 1\nnonsense\n", "Window 1280x720", "320 180 1280 720 0"},
      // Fullscreen over the whole display, and its windowed size kept for leaving it.
      {"fullscreen", "sharkarena-window 1\n100 50 800 600 1\n", "Window 1920x1080", "100 50 800 600 1"},
  };
  for (const Case& c : cases) {
    std::ofstream(file) << c.saved;
    test::RunResult r = test::RunGame("--frames 3 --data-dir " + data);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find(c.opens), std::string::npos) << c.what << "\n" << r.output;
    EXPECT_NE(readFile().find(c.stored), std::string::npos) << c.what << ": " << readFile();
  }
}

TEST(WindowHostFallback, WithoutADisplayOrWithABrokenOneTheGameRunsHeadless) {
  test::TempDir dir;
  struct Case {
    std::optional<std::string> display;
    std::string line;
  } cases[] = {
      {std::nullopt, "No display"},
      {":9876", "No window ("},  // nothing listens there
  };
  for (const Case& c : cases) {
    ScopedEnv env{{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    test::RunResult r = test::RunGame("--frames 5 --data-dir " + dir.str() + "/data");
    const std::string what = c.display.value_or("no DISPLAY") + "\n" + r.output;
    EXPECT_EQ(r.exitCode, 0) << what;
    EXPECT_NE(r.output.find(c.line), std::string::npos) << what;
    EXPECT_NE(r.output.find("running headless"), std::string::npos) << what;
    EXPECT_NE(r.output.find("Ran 5 frames (0.08 s of game time)"), std::string::npos) << what;
  }
}

}  // namespace

// A match a player drives in the window (the X server's own pointer events, from xdotool:
// a click on play, a click on the HUD's play, a drag on the stick), recorded, then replayed
// headless as fast as it goes: the same events to the byte.
TEST_F(WindowHostTest, AMatchPlayedInTheWindowReplaysHeadlessToTheSameEvents) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the player's clicks are timed on the real clock: a sanitizer build opens the HUD too late for them";
#endif
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xdotool not installed (Debian package xdotool; scripts/setup installs it)";
  }
  const std::string events = dir.str() + "/window.jsonl", replay = dir.str() + "/window.replay";
  const std::string script = dir.str() + "/player.sh", output = dir.str() + "/window.out";
  // Window coordinates of a 1280x720 window: the main screen's play button, the HUD's, the stick.
  test::WriteBytes(script, std::string("set -e\n") + SHARK_BINARY + " --duration 4 --frames 480 --data-dir " +
                               dir.str() + "/data --events " + events + " --record " + replay + " >" + output +
                               " 2>&1 &\ngame=$!\n"
                               "w=$(xdotool search --sync --name 'Shark Arena' | head -n 1)\n"
                               "sleep 1.5; xdotool mousemove --window $w 640 500 click 1\n"
                               "sleep 1.5; xdotool mousemove --window $w 640 400 click 1\n"
                               "sleep 0.5; xdotool mousemove --window $w 640 400 click 1\n"
                               "sleep 0.3; xdotool mousemove --window $w 200 533 mousedown 1\n"
                               "sleep 0.2; xdotool mousemove --window $w 300 450\n"
                               "sleep 0.8; xdotool mousemove --window $w 110 610\n"
                               "sleep 0.8; xdotool mouseup 1\n"
                               "wait $game\n");
  {
    ScopedEnv env{{"DISPLAY", xvfb->display()}, {"SDL_AUDIODRIVER", "dummy"}};
    ASSERT_EQ(std::system(("sh " + script).c_str()), 0) << test::ReadBytes(output);
  }
  const std::string played = test::ReadBytes(events);
  ASSERT_NE(played.find("\"msg\":\"Play\""), std::string::npos) << "the clicks did not start a match\n" << played;
  ASSERT_NE(played.find("\"kind\":\"player\""), std::string::npos);

  const std::string replayed = dir.str() + "/replayed.jsonl";
  test::RunResult r = test::RunGame("--replay " + replay + " --headless --events " + replayed);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(played == test::ReadBytes(replayed)) << "the replay's events differ from the window's";
}
