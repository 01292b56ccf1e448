// The window's frame-time ring: percentiles of the work per frame, frames per second from the
// time between frames, the simulation's share, and only the last frames counted.
#include "engine/core/FrameStats.h"

#include <gtest/gtest.h>

namespace {

using engine::FrameStats;

TEST(FrameStats, SummarisesTheLastFramesOnly) {
  FrameStats stats;
  EXPECT_EQ(stats.summary().frames, 0);
  EXPECT_EQ(stats.summary().fps, 0);

  // A hundred frames of 1..100 ms of work, 1/50 s apart, a quarter of each simulation.
  for (int i = 1; i <= 100; ++i) stats.add(0.02, i / 1000.0, i / 4000.0);
  FrameStats::Summary s = stats.summary();
  EXPECT_EQ(s.frames, 100);
  EXPECT_NEAR(s.fps, 50, 1e-9);
  EXPECT_DOUBLE_EQ(s.p50Ms, 50);
  EXPECT_DOUBLE_EQ(s.p95Ms, 95);
  EXPECT_DOUBLE_EQ(s.p99Ms, 99);
  EXPECT_DOUBLE_EQ(s.maxMs, 100);
  EXPECT_NEAR(s.simulationShare, 0.25, 1e-12);

  // A full ring of quick frames later, the slow ones are gone.
  for (size_t i = 0; i < FrameStats::kFrames; ++i) stats.add(1.0 / 60, 0.002, 0.003);
  s = stats.summary();
  EXPECT_EQ(s.frames, static_cast<int>(FrameStats::kFrames));
  EXPECT_NEAR(s.fps, 60, 1e-6);
  EXPECT_DOUBLE_EQ(s.maxMs, 2);
  EXPECT_DOUBLE_EQ(s.simulationShare, 1) << "simulation is clamped to the frame's work";
}

}  // namespace
