// The F3 overlay drawn through the frame drawer the window uses: a dark strip at the top left
// with the figures of the frame-time ring, and nothing while it is off.
#include "engine/render/StatsOverlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/FrameStats.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/OffscreenView.h"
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

}  // namespace
