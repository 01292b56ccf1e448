// The remembered window: its file, and where a saved placement opens on the displays there are.
#include "engine/platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/TestHost.h"

namespace {

using engine::WindowPlacement;
using Rect = WindowPlacement::Rect;

TEST(WindowPlacement, ReadsWhatItWritesAndNothingElse) {
  WindowPlacement p;
  // A negative x is valid: a display can lie to the left of the primary one.
  p.rect = {-1200, 35, 1280, 720};
  p.fullscreen = true;
  std::optional<WindowPlacement> back = WindowPlacement::Parse(p.Format());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rect.x, -1200);
  EXPECT_EQ(back->rect.y, 35);
  EXPECT_EQ(back->rect.width, 1280);
  EXPECT_EQ(back->rect.height, 720);
  EXPECT_TRUE(back->fullscreen);

  // The accepted form is strict: a name and version line, then x, y, width, height and the
  // fullscreen flag with one space between them. The last text's width does not fit in 64 bits, so
  // it must be refused and not wrapped into a usable number.
  for (const char* text : {
           "",
           "sharkarena-window 2\n0 0 1280 720 0\n",      // another version
           "sharkarena-window 1\n0 0 1280 720\n",        // a value missing
           "sharkarena-window 1\n0 0 1280 720 0 7\n",    // one too many
           "sharkarena-window 1\n0 0 1280 720 2\n",      // fullscreen is 0 or 1
           "sharkarena-window 1\n0 0 100 720 0\n",       // too small to use
           "sharkarena-window 1\n0 0 1280 99999 0\n",    // too large
           "sharkarena-window 1\n0  0 1280 720 0\n",     // a double space
           "sharkarena-window 1\n0 0 1280.5 720 0\n",
           "sharkarena-window 1\n999999999 0 1280 720 0\n",
           "sharkarena-window 1\n0 0 99999999999999999999 720 0\n",
       }) {
    EXPECT_FALSE(WindowPlacement::Parse(text)) << text;
  }
}

TEST(WindowPlacement, OpensWhereItWasWhileEnoughOfItIsOnADisplay) {
  // The first display is the primary, the one a lost window is centred on.
  const std::vector<Rect> displays = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    Rect saved;
    Rect opened;
  } cases[] = {
      {"on the primary display", {100, 80, 1280, 720}, {100, 80, 1280, 720}},
      {"on the second display", {2000, 100, 1000, 700}, {2000, 100, 1000, 700}},
      {"hanging off an edge: pulled on", {1800, 500, 1280, 720}, {640, 330, 1280, 720}},
      {"larger than its display: shrunk to it", {1950, 0, 1600, 1200}, {1920, 0, 1280, 1024}},
      {"on a display that is gone: centred on the primary", {4000, 100, 1280, 720}, {320, 165, 1280, 720}},
      {"a sliver on screen is not enough: centred", {1900, 1040, 1280, 720}, {320, 165, 1280, 720}},
  };
  // Pulling on moves the window just far enough: 1800 becomes 1920 - 1280 = 640 and 500 becomes
  // 1050 - 720 = 330. Centring gives (1920 - 1280) / 2 = 320 and (1050 - 720) / 2 = 165. The
  // sliver at 1900, 1040 shows only 20 by 10 pixels on the primary and starts below the second
  // display's bottom edge at 1024.
  for (const Case& c : cases) {
    WindowPlacement p;
    p.rect = c.saved;
    Rect r = p.FitTo(displays).rect;
    EXPECT_EQ(r.x, c.opened.x) << c.what;
    EXPECT_EQ(r.y, c.opened.y) << c.what;
    EXPECT_EQ(r.width, c.opened.width) << c.what;
    EXPECT_EQ(r.height, c.opened.height) << c.what;
  }
}

TEST(WindowPlacement, AFileInTheDataFolderSurvivesARunAndADamagedOneIsIgnored) {
  test::TempDir dir;
  const std::string path = dir.str() + "/window.txt";
  EXPECT_FALSE(WindowPlacement::Load(path)) << "never saved";
  WindowPlacement p;
  p.rect = {10, 20, 800, 600};
  ASSERT_TRUE(p.Save(path));
  std::optional<WindowPlacement> back = WindowPlacement::Load(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rect.width, 800);
  EXPECT_FALSE(back->fullscreen);
  // The unnamed stream empties the old file, and it is flushed and closed at the end of this
  // statement, so the Load below sees the new content.
  std::ofstream(path) << "garbage";
  EXPECT_FALSE(WindowPlacement::Load(path));
}

}  // namespace
