// Frame tasks started and stopped through the shared runner.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/shell/CoDelegator.h"
#include "support/TestHost.h"

namespace {

// Counts once per frame, starting inside the call that starts it.
engine::Routine Ticker(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

// A component that hands a task to the runner when it starts, the way plain objects and
// short-lived screens do.
struct Starter : engine::Component {
  int* ticks = nullptr;
  engine::TaskHandle handle;
  void start() override { handle = CoDelegator::Coroutine(Ticker(ticks), "Ticker"); }
};

class CoDelegatorTest : public testing::Test {
 protected:
  test::TestHost host;
  engine::Scene& scene = host.scene();
};

TEST_F(CoDelegatorTest, ATaskRunsUpToItsFirstSuspensionInsideTheCall) {
  int ticks = 0;
  engine::TaskHandle handle = CoDelegator::Coroutine(Ticker(&ticks));
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(handle.done());
  host.step(3);
  EXPECT_EQ(ticks, 4);
}

TEST_F(CoDelegatorTest, ATaskKeepsRunningWhenTheObjectThatStartedItIsDestroyed) {
  scene.createGameObject("Root")->addComponent<CoDelegator>();
  int ticks = 0;
  engine::GameObject* screen = scene.createGameObject("Screen");
  Starter* starter = screen->addComponent<Starter>();
  starter->ticks = &ticks;
  host.step();  // start() runs and hands the task over
  const engine::TaskHandle handle = starter->handle;
  ASSERT_FALSE(handle.done());

  engine::Destroy(screen);
  host.step();
  ASSERT_EQ(scene.find("Screen"), nullptr);
  const int before = ticks;
  host.step(5);
  EXPECT_EQ(ticks, before + 5);
  EXPECT_FALSE(handle.done());
}

TEST_F(CoDelegatorTest, StopByHandleEndsOnlyThatTask) {
  int stopped = 0, kept = 0;
  engine::TaskHandle target = CoDelegator::Coroutine(Ticker(&stopped), "Ticker");
  engine::TaskHandle other = CoDelegator::Coroutine(Ticker(&kept), "Ticker");

  CoDelegator::StopCoroutineEx(target);
  EXPECT_TRUE(target.done());
  host.step(4);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(kept, 5);
  EXPECT_FALSE(other.done());

  CoDelegator::StopCoroutineEx(target);  // stopping an ended task again is harmless
  EXPECT_FALSE(other.done());
}

TEST_F(CoDelegatorTest, StopByNameEndsEveryTaskStartedUnderThatName) {
  int music = 0, musicToo = 0, loader = 0;
  engine::TaskHandle first = CoDelegator::Coroutine(Ticker(&music), "Music");
  engine::TaskHandle second = CoDelegator::Coroutine(Ticker(&musicToo), "Music");
  engine::TaskHandle third = CoDelegator::Coroutine(Ticker(&loader), "Loader");

  CoDelegator::StopCoroutineEx("Music");
  host.step(2);
  EXPECT_TRUE(first.done());
  EXPECT_TRUE(second.done());
  EXPECT_FALSE(third.done());
  EXPECT_EQ(music, 1);
  EXPECT_EQ(musicToo, 1);
  EXPECT_EQ(loader, 3);
}

}  // namespace
