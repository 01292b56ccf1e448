// The worker team: every index of a job runs once, jobs follow each other cleanly, and callers
// on several threads take turns.
#include "engine/tasks/WorkerTeam.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::WorkerTeam;

class WorkerTeamTest : public ::testing::TestWithParam<int> {};

TEST_P(WorkerTeamTest, EveryIndexOfEveryJobRunsOnce) {
  WorkerTeam team(GetParam());
  EXPECT_LE(team.workers(), GetParam());
  // Back-to-back jobs of varied sizes: an index claimed by a thread that woke late for an
  // earlier job would show up as a second run or a run of the wrong job.
  std::vector<std::atomic<int>> runs(97);
  for (int job = 0; job < 300; ++job) {
    int count = job % 97 + (job % 5 == 0 ? 0 : 1);
    for (auto& r : runs) r.store(0);
    team.run(count, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); });
    for (int i = 0; i < 97; ++i) ASSERT_EQ(runs[static_cast<size_t>(i)].load(), i < count ? 1 : 0) << "job " << job << ", index " << i;
  }
}

TEST_P(WorkerTeamTest, CallersOnSeveralThreadsTakeTurns) {
  WorkerTeam team(GetParam());
  std::array<std::atomic<long>, 3> sums{};
  std::vector<std::thread> callers;
  for (size_t c = 0; c < sums.size(); ++c) {
    callers.emplace_back([&, c] {
      for (int job = 0; job < 50; ++job) team.run(64, [&](int i) { sums[c].fetch_add(i + 1); });
    });
  }
  for (std::thread& t : callers) t.join();
  for (const auto& s : sums) EXPECT_EQ(s.load(), 50L * 64 * 65 / 2);
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerTeamTest, ::testing::Values(0, 1, 3));

}  // namespace
