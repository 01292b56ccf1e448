// The frame loop: phase order, physics steps on the fixed 0.02 s clock, and the time scale.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "support/TestHost.h"

namespace {

using engine::Time;
using testing::ElementsAre;

/// Counts physics steps and remembers what the clock read inside them.
class StepCounter : public engine::Component {
 public:
  // These are sampled inside the step because the clock reads differently there: after host.step()
  // returns, deltaTime() no longer gives the fixed step.
  int fixedSteps = 0;
  float lastFixedDelta = 0;
  float lastFixedTime = 0;

 protected:
  void fixedUpdate() override {
    ++fixedSteps;
    lastFixedDelta = Time::deltaTime();
    lastFixedTime = Time::time();
    EXPECT_TRUE(Time::inFixedStep());
  }
};

// A frame lasts 1/60 s, so the expected steps are frames / 60 * timeScale / 0.02. For example, 60
// frames at scale 0.5 make 0.5 s of scaled time and 25 steps.
struct ScaleCase {
  float timeScale;
  int frames;
  int expectedSteps;
  double expectedScaledTime;
};

class PhysicsSteps : public testing::TestWithParam<ScaleCase> {};

TEST_P(PhysicsSteps, FollowTheScaledClockInFixedSteps) {
  const ScaleCase c = GetParam();
  test::TestHost host;
  auto* counter = host.scene().createGameObject("Counter")->addComponent<StepCounter>();
  Time::setTimeScale(c.timeScale);
  host.step(c.frames);
  EXPECT_EQ(counter->fixedSteps, c.expectedSteps);
  EXPECT_NEAR(Time::time(), c.expectedScaledTime, 1e-4);
  EXPECT_NEAR(Time::unscaledTime(), c.frames / 60.0, 1e-4) << "unscaled time always goes on";
  EXPECT_EQ(Time::frameCount(), c.frames);
  EXPECT_FALSE(Time::inFixedStep());
  // At scale 0 no step runs and the counter's fields keep their initial zeros, so there is nothing
  // to compare.
  if (c.expectedSteps > 0) {
    EXPECT_FLOAT_EQ(counter->lastFixedDelta, 0.02f) << "deltaTime reads the fixed step inside a step";
    // Inside step n the clock reads n * 0.02, the end of that step: the 50th step reads 1.0, not
    // 0.98.
    EXPECT_NEAR(counter->lastFixedTime, c.expectedSteps * 0.02, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, PhysicsSteps,
                         testing::Values(ScaleCase{1, 60, 50, 1.0}, ScaleCase{1, 600, 500, 10.0},
                                         ScaleCase{0.5f, 60, 25, 0.5}, ScaleCase{2, 60, 100, 2.0},
                                         ScaleCase{0, 60, 0, 0.0}));

TEST(EngineLoop, TimeScaleZeroStopsScaledTimeUntilItIsRestored) {
  test::TestHost host;
  auto* counter = host.scene().createGameObject("Counter")->addComponent<StepCounter>();
  host.step(30);
  // Snapshots taken after half a second of normal running, so the checks below compare against
  // nonzero values.
  const int stepsBefore = counter->fixedSteps;
  const float timeBefore = Time::time();
  const float unscaledBefore = Time::unscaledTime();

  Time::setTimeScale(0);
  host.step(60);
  EXPECT_EQ(counter->fixedSteps, stepsBefore);
  // Exact equality is intended: a frame at scale 0 adds nothing to the scaled clock, not even a
  // rounding error.
  EXPECT_EQ(Time::time(), timeBefore);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1 / 60.0, 1e-6);
  EXPECT_NEAR(Time::unscaledTime() - unscaledBefore, 1.0, 1e-4);

  Time::setTimeScale(1);
  host.step(60);
  EXPECT_EQ(counter->fixedSteps, stepsBefore + 50) << "no backlog of steps from the paused time";
}

TEST(EngineLoop, NegativeTimeScaleCountsAsZero) {
  test::TestHost host;
  Time::setTimeScale(-1);
  // The setter itself clamps, so the negative value can't be read back and the scaled clock can't
  // run backwards.
  EXPECT_EQ(Time::timeScale(), 0.0f);
  host.step(10);
  EXPECT_EQ(Time::time(), 0.0f);
}

TEST(EngineLoop, ALongFrameRunsAtMostEightSteps) {
  test::TestHost host;
  auto* counter = host.scene().createGameObject("Counter")->addComponent<StepCounter>();
  // Calls the engine directly because host.step() advances by ordinary 1/60 s frames.
  host.engine().frame(1.0);  // a one-second hitch would ask for 50 steps
  EXPECT_EQ(counter->fixedSteps, 8);
  // Six frames are 0.1 s, which is 5 steps. Were the 42 steps cut from the long frame still owed,
  // these frames would run up to eight each and the count would be far higher.
  host.step(6);  // and the backlog is dropped, not paid back later
  EXPECT_EQ(counter->fixedSteps, 8 + 5);
}

TEST(EngineLoop, EachFrameRunsItsPhasesInOrder) {
  test::TestHost host;
  std::vector<std::string> phases;

  class Phases : public engine::Component {
   public:
    // Must be set before the first step, since every hook writes through it unchecked.
    std::vector<std::string>* out = nullptr;

   protected:
    void fixedUpdate() override { out->push_back("fixedUpdate"); }
    void update() override {
      out->push_back("update");
      // Started here, a tween is first advanced by this frame's tween pass, after the tasks.
      engine::Tweens::DelayedCall(0, [o = out] { o->push_back("tween"); });
    }
    void lateUpdate() override { out->push_back("lateUpdate"); }
    void onDestroy() override { out->push_back("destroy"); }
  };

  engine::GameObject* go = host.scene().createGameObject("Phases");
  auto* c = go->addComponent<Phases>();
  c->out = &phases;
  // The vector is passed as a parameter, not captured. A coroutine copies its parameters into its
  // own frame, while captures would live in this temporary lambda, which is gone by the time the
  // routine resumes.
  c->startCoroutine([](std::vector<std::string>* out) -> engine::Routine {
    for (;;) {
      co_await engine::NextFrame{};
      out->push_back("task");
    }
  }(&phases));
  // One frame is about 0.0167 s, short of the 0.02 s step. The second brings the total to about
  // 0.0333 s, enough for exactly one step, so the list below has a single fixedUpdate.
  host.step();  // no physics step on the first frame
  phases.clear();
  host.step();
  EXPECT_THAT(phases, ElementsAre("fixedUpdate", "update", "task", "tween", "lateUpdate"));

  phases.clear();
  // Destroy only marks the object, and onDestroy runs during the next step. Neither go nor c may
  // be used after that.
  engine::Destroy(go);
  host.step();
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.back(), "destroy") << "deferred destruction closes the frame";
}

}  // namespace
