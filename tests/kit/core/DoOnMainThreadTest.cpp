// The main-thread queue: work handed over from other threads runs on the main thread, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "kit/core/DoOnMainThread.h"
#include "kit/support/KitHarness.h"

namespace kit_test {

// Drives the static work queue of DoOnMainThread through a test host, where a frame happens when
// step() is called. Closures go in through QueueOnMainThread, from other threads or from queued
// work itself, and a DoOnMainThread component in the scene runs them during a step. Because the
// queue is static, work can be queued before such a component exists and waits for it.
TEST(KitMainThreadQueueTest, WorkFromOtherThreadsRunsOnTheMainThreadInQueueOrder) {
  KitHarness kit;
  kit.host().scene().createGameObject("DoOnMainThread")->addComponent<Core::DoOnMainThread>();
  kit.host().step();

  constexpr int kThreads = 4;
  constexpr int kTasksEach = 250;
  const std::thread::id mainThread = std::this_thread::get_id();
  // One list per producer, because order is checked within a thread; how the four producers
  // interleave is left open.
  std::vector<std::vector<int>> ranInOrder(kThreads);  // touched on the main thread only
  std::atomic<int> offMainThread{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kTasksEach; ++i) {
        Core::DoOnMainThread::QueueOnMainThread([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMainThread;
          ranInOrder[static_cast<size_t>(t)].push_back(i);
        });
      }
    });
  }
  // After the joins all 4 x 250 = 1000 closures are queued, so the single step below has to run
  // the lot.
  for (std::thread& p : producers) p.join();
  for (const auto& ran : ranInOrder)
    EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread's frame";

  kit.host().step();
  EXPECT_EQ(offMainThread.load(), 0);
  for (const auto& ran : ranInOrder) {
    ASSERT_EQ(ran.size(), static_cast<size_t>(kTasksEach));
    for (int i = 0; i < kTasksEach; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
  }
}

TEST(KitMainThreadQueueTest, WorkQueuedWhileDrainingRunsInTheSameFrame) {
  KitHarness kit;
  kit.host().scene().createGameObject("DoOnMainThread")->addComponent<Core::DoOnMainThread>();
  std::vector<int> frames;
  Core::DoOnMainThread::QueueOnMainThread([&] {
    frames.push_back(engine::Time::frameCount());
    Core::DoOnMainThread::QueueOnMainThread([&] { frames.push_back(engine::Time::frameCount()); });
  });
  kit.host().step();
  // Two entries after one step show that the inner closure was not left for the next frame; the
  // ASSERT also guards the indexing below.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], frames[1]);
}

TEST(KitMainThreadQueueTest, TheQueueKeepsWorkUntilAQueueComponentRuns) {
  KitHarness kit;
  int ran = 0;
  Core::DoOnMainThread::QueueOnMainThread([&] { ++ran; });
  kit.host().step(3);
  EXPECT_EQ(ran, 0);
  engine::GameObject* object = kit.host().scene().createGameObject("DoOnMainThread");
  object->addComponent<Core::DoOnMainThread>();
  kit.host().step();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(object->keepOnLoad()) << "it survives scene loads from its first frame on";
}

}  // namespace kit_test
