// Failures that decide the exit code: each output is reported once however often it fails, and
// any failure ends the loop.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/RunOutcome.h"
#include "support/TestHost.h"

namespace {

using engine::RunOutcome;

TEST(RunOutcome, AnOutputIsReportedOnceAndEveryFailureEndsTheRun) {
  // The failed state is static and outlives a host, so it is cleared before the first check and
  // again at the end, to keep later tests from starting as failed.
  RunOutcome::Reset();
  test::TestHost host;
  engine::LogCapture log;
  EXPECT_FALSE(RunOutcome::failed());
  for (int i = 0; i < 3; ++i)
    RunOutcome::OutputFailed("--events", "Cannot write the events file e: disk full");
  RunOutcome::OutputFailed("--audio-out", "Cannot write the audio file a.wav: disk full");
  EXPECT_TRUE(RunOutcome::failed());
  EXPECT_TRUE(host.engine().quitRequested());
  // Three failures of one output leave one line, made of the given message and the exit code added
  // to it.
  EXPECT_EQ(log.count("Cannot write the events file e: disk full; the run ends with exit code 1"), 1);
  EXPECT_EQ(log.count("Cannot write the audio file a.wav"), 1);

  RunOutcome::Reset();
  EXPECT_FALSE(RunOutcome::failed());
  // After the reset, Fatal alone must set the failed state again.
  RunOutcome::Fatal("The window template UI/UI_X is missing or broken; the game cannot go on");
  EXPECT_TRUE(RunOutcome::failed());
  EXPECT_TRUE(log.has(engine::LogLevel::Error,
                      "The window template UI/UI_X is missing or broken; the game cannot go on"));
  RunOutcome::Reset();
}

}  // namespace
