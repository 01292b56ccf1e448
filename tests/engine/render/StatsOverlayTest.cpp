// The F3 overlay drawn through the frame drawer the window uses: a dark strip at the top left
// with the figures of the frame-time ring, and nothing while it is off.
#include "engine/render/StatsOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/FrameStats.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/OffscreenView.h"
#include "engine/render/PngCodec.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

TEST(StatsOverlay, ShowsTheRingsFiguresOverThePictureWhenOn) {
  test::TestHost host;
  OffscreenView view(320, 180);
  if (!view.text().hasFont()) GTEST_SKIP() << "no font installed";
  FrameDrawer drawer(view.renderer(), view.text());
  FrameStats stats;
  for (int i = 0; i < 60; ++i) stats.add(1.0 / 60, 0.004, 0.001);
  std::vector<uint8_t> pixels;

  drawer.DrawFrame(host.scene(), host.engine().eventSystem(), Color::white());
  ASSERT_TRUE(view.readPixels(pixels));
  EXPECT_EQ(pixels[0], 255) << "no overlay until it is turned on";

  drawer.setStats(&stats);
  drawer.DrawFrame(host.scene(), host.engine().eventSystem(), Color::white());
  ASSERT_TRUE(view.readPixels(pixels));
  EXPECT_LT(pixels[0], 128) << "the strip darkens the top left corner";
  // The label is drawn in its own colour (white): some of the strip's pixels are bright.
  int bright = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 160; ++x) bright += pixels[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4] > 200;
  }
  EXPECT_GT(bright, 20);
  EXPECT_EQ(drawer.overlay().label(),
            "60 fps   frame 4.00 / 4.00 / 4.00 ms (p50 / p95 / p99), max 4.00 ms   simulation 25%");
}

TEST(StatsOverlay, StaysOnScreenInANarrowPortraitWindow) {
  test::TestHost host;
  OffscreenView view(108, 192);  // a 1080x1920 phone at a tenth
  if (!view.text().hasFont()) GTEST_SKIP() << "no font installed";
  FrameDrawer drawer(view.renderer(), view.text());
  FrameStats stats;
  for (int i = 0; i < 60; ++i) stats.add(1.0 / 60, 0.004, 0.001);
  drawer.setStats(&stats);
  drawer.DrawFrame(host.scene(), host.engine().eventSystem(), Color::white());
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(view.readPixels(pixels));
  // The strip is dark wherever it reaches; its last column must lie inside the picture, so the
  // rightmost column of its first row is the white background only if the strip ended before it.
  int darkColumns = 0;
  for (int x = 0; x < 108; ++x) darkColumns += pixels[static_cast<size_t>(x) * 4] < 128;
  EXPECT_GT(darkColumns, 50) << "the strip is there";
  EXPECT_GT(pixels[107 * 4], 200) << "and ends before the right edge: the line was drawn smaller, not cut off";
}

TEST(PauseOverlay, APauseDimsThePictureAndSaysSo) {
  test::TestHost host;
  OffscreenView view(320, 180);
  FrameDrawer drawer(view.renderer(), view.text());
  std::vector<uint8_t> pixels;
  drawer.DrawFrame(host.scene(), host.engine().eventSystem(), Color::white());
  ASSERT_TRUE(view.readPixels(pixels));
  EXPECT_EQ(pixels[0], 255) << "not paused: the picture as it is";

  for (bool byPlayer : {true, false}) {
    if (byPlayer) host.engine().setPlayerPaused(true);
    else host.engine().setPaused(true);
    drawer.DrawFrame(host.scene(), host.engine().eventSystem(), Color::white());
    ASSERT_TRUE(view.readPixels(pixels));
    EXPECT_LT(pixels[0], 160) << "dimmed";
    if (view.text().hasFont()) {
      int bright = 0;  // the white "Paused" in the middle band
      for (int y = 60; y < 100; ++y) {
        for (int x = 80; x < 240; ++x) bright += pixels[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4] > 200;
      }
      EXPECT_GT(bright, 50);
    }
    if (const char* file = std::getenv("SHARK_PAUSED_PNG"); file && byPlayer) {
      EXPECT_TRUE(SavePng(file, pixels, 320, 180));
    }
    host.engine().setPlayerPaused(false);
    host.engine().setPaused(false);
  }
}

}  // namespace
