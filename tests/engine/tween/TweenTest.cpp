// Tweens and delayed calls on the real loop: easing, loops, callbacks, kill, handles, targets.
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "support/TestHost.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Time;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;

// Shared state for the tween tests. The lambdas made here capture `this` and write straight to
// these members, so a tween must not be stepped once the fixture is gone. The frame counts used
// below assume 60 frames per second of game time: 30 steps cover 0.5 s.
class TweenTest : public testing::Test {
 protected:
  test::TestHost host;
  // Bound from `host`, so `host` has to stay declared above it.
  engine::Scene& scene = host.scene();
  float value = 0;
  int updates = 0;
  int completions = 0;

  /// A tween of `value` from its current value to `end`, counting its callbacks.
  Tween tweenValue(float end, float duration) {
    // The handle may be dropped by the caller; the tween keeps running without it. The start value
    // comes from the getter, which is read when the tween starts, not here.
    return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration)
        .onUpdate([this] { ++updates; })
        .onComplete([this] { ++completions; });
  }
};

// ---- delayed calls and time

struct DelayCase {
  const char* label;
  bool ignoreTimeScale;
  float timeScale;
  bool fires;  // within 30 frames of a 0.5 s delay
};

// Joins the fixture with a parameter source, so a TEST_P body can use both the host and
// GetParam(). The other parameterised suites here do the same.
class DelayedCall : public TweenTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCall, FiresAfterItsDelayOnItsOwnClock) {
  const DelayCase c = GetParam();
  Time::setTimeScale(c.timeScale);
  int calls = 0;
  Tween t = Tweens::DelayedCall(0.5f, [&calls] { ++calls; }, c.ignoreTimeScale);
  // 29 frames are about 0.483 s, one frame short of the delay. The next step reaches 0.5 s, which
  // pins the call to an exact frame.
  host.step(29);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(t.isActive());
  host.step();
  EXPECT_EQ(calls, c.fires ? 1 : 0);
  // A scaled call under time scale 0 is still waiting, not dropped, so its handle stays active.
  EXPECT_EQ(t.isActive(), !c.fires);
  host.step(60);
  EXPECT_EQ(calls, c.fires ? 1 : 0) << "a delayed call fires once";
}

INSTANTIATE_TEST_SUITE_P(Clocks, DelayedCall,
                         testing::Values(DelayCase{"UnscaledAtNormalSpeed", true, 1, true},
                                         DelayCase{"UnscaledWhilePaused", true, 0, true},
                                         DelayCase{"ScaledAtNormalSpeed", false, 1, true},
                                         DelayCase{"ScaledWhilePaused", false, 0, false}),
                         [](const testing::TestParamInfo<DelayCase>& param) { return param.param.label; });

TEST_F(TweenTest, AScaledDelayedCallResumesWithTheTimeScale) {
  int calls = 0;
  Tweens::DelayedCall(0.5f, [&calls] { ++calls; }, false);
  // Uses up 0.25 s of the delay. The 120 frames at scale 0 add nothing, so 14 more frames make 29
  // that count and the one after them makes 30.
  host.step(15);
  Time::setTimeScale(0);
  host.step(120);
  EXPECT_EQ(calls, 0);
  Time::setTimeScale(1);
  host.step(14);
  EXPECT_EQ(calls, 0);
  host.step();
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, AnUnscaledTweenRunsWhileTimeStandsStill) {
  Time::setTimeScale(0);
  Tween t = tweenValue(10, 0.5f).setUnscaled();
  // The control: same length, but on the scaled clock. It must not advance at all, hence the exact
  // comparison of its elapsed time with 0.
  Tween frozen = Tweens::To([] { return 0.0f; }, [](float) {}, 1, 0.5f);
  host.step(30);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_FALSE(t.isActive());
  EXPECT_TRUE(frozen.isActive());
  EXPECT_EQ(frozen.elapsed(), 0.0f);
}

// ---- easing

struct EaseCase {
  const char* label;
  // When false, the test leaves the tween's own default in place and `ease` is ignored.
  bool setEase;
  Ease ease;
  float expectedAtHalf;  // of a 0 -> 10 tween
};

class Easing : public TweenTest, public testing::WithParamInterface<EaseCase> {};

TEST_P(Easing, ShapesTheValueHalfwayThrough) {
  Tween t = tweenValue(10, 1.0f);
  if (GetParam().setEase) t.setEase(GetParam().ease);
  // Frame 30 of 60 is progress 0.5. OutQuad gives 1 - 0.5 * 0.5 = 0.75, so 7.5; InQuad gives 0.5 *
  // 0.5 = 0.25, so 2.5; Linear and InOutQuad both give 5.
  host.step(30);
  EXPECT_NEAR(value, GetParam().expectedAtHalf, 1e-3f);
  host.step(30);
  EXPECT_FLOAT_EQ(value, 10) << "every curve ends on the end value";
}

// The first row names Linear but does not apply it. Its 7.5 therefore tells an OutQuad default
// from a Linear one, which would read 5.
INSTANTIATE_TEST_SUITE_P(Curves, Easing,
                         testing::Values(EaseCase{"DefaultIsOutQuad", false, Ease::Linear, 7.5f},
                                         EaseCase{"OutQuad", true, Ease::OutQuad, 7.5f},
                                         EaseCase{"Linear", true, Ease::Linear, 5.0f},
                                         EaseCase{"InQuad", true, Ease::InQuad, 2.5f},
                                         EaseCase{"InOutQuad", true, Ease::InOutQuad, 5.0f}),
                         [](const testing::TestParamInfo<EaseCase>& param) { return param.param.label; });

TEST(EaseCurves, StartAtZeroAndEndAtOne) {
  // Walks the curves by enumerator number from Linear to OutBounce. A curve placed outside that
  // range is not covered until these bounds move.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutBounce); ++e) {
    EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 0), 0, 1e-3f) << "ease " << e;
    EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 1), 1, 1e-3f) << "ease " << e;
  }
}

TEST_F(TweenTest, StartsFromTheValueWhenItsDelayEnds) {
  value = 2;
  tweenValue(4, 0.5f).setEase(Ease::Linear).setDelay(0.25f);
  // Frame 10 lies inside the 15-frame delay, so the value can still be changed before the tween
  // reads its start.
  host.step(10);
  value = 3;  // changed during the delay: the tween starts from here
  host.step(5);
  EXPECT_FLOAT_EQ(value, 3);
  // Halfway through 30 tween frames from 3 to 4 is 3.5. Had the start been read at creation, from
  // 2 to 4, this would be 3.
  host.step(15);
  EXPECT_NEAR(value, 3.5f, 1e-3f);
  host.step(15);
  EXPECT_FLOAT_EQ(value, 4);
  EXPECT_EQ(completions, 1);
}

// ---- loops

struct LoopCase {
  const char* label;
  int cycles;
  LoopType type;
  float endValue;     // of a 0 -> 10 tween of 0.5 s
  // Restart is then halfway up its second cycle and Yoyo halfway back down, so with linear easing
  // both read 5.
  float valueAt0_75;  // 1.5 cycles in (0.75 s), linear easing
};

class Loops : public TweenTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, RunEveryCycleAndEndOnTheLastCyclesEnd) {
  const LoopCase c = GetParam();
  Tween t = tweenValue(10, 0.5f).setEase(Ease::Linear).setLoops(c.cycles, c.type);
  host.step(45);
  EXPECT_NEAR(value, c.valueAt0_75, 1e-3f);

  // A cycle of 0.5 s is 30 frames.
  const int totalFrames = c.cycles * 30;  // cycles x duration
  // Stops one frame before the end: with 2 cycles, 60 - 1 - 45 = 14 more steps reach frame 59. The
  // count must not go negative, so a row needs at least 2 cycles.
  host.step(totalFrames - 1 - 45);
  EXPECT_TRUE(t.isActive()) << "still running one frame before cycles x duration";
  EXPECT_EQ(completions, 0);
  host.step();
  EXPECT_FALSE(t.isActive());
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(value, c.endValue);
  // One update per frame, the last one included, with none added or lost where one cycle passes
  // into the next.
  EXPECT_EQ(updates, totalFrames);
}

// With Yoyo the end value depends on parity: an odd number of cycles finishes on the forward leg
// at 10, an even number finishes back at 0.
INSTANTIATE_TEST_SUITE_P(Kinds, Loops,
                         testing::Values(LoopCase{"RestartTwice", 2, LoopType::Restart, 10, 5},
                                         LoopCase{"RestartThrice", 3, LoopType::Restart, 10, 5},
                                         LoopCase{"YoyoOnce", 3, LoopType::Yoyo, 10, 5},
                                         LoopCase{"YoyoEvenCycles", 2, LoopType::Yoyo, 0, 5},
                                         LoopCase{"YoyoTenCycles", 10, LoopType::Yoyo, 0, 5}),
                         [](const testing::TestParamInfo<LoopCase>& param) { return param.param.label; });

TEST_F(TweenTest, AYoyoGoesBackOverTheSameCurve) {
  tweenValue(10, 0.5f).setLoops(10, LoopType::Yoyo);  // OutQuad
  host.step(15);
  const float forward = value;
  EXPECT_NEAR(forward, 7.5f, 1e-3f);
  host.step(15);
  EXPECT_FLOAT_EQ(value, 10);
  // Frame 45 is halfway back. The curve is run in reverse, so it reads 7.5 again; easing the
  // return leg as a fresh OutQuad from 10 to 0 would give 2.5.
  host.step(15);
  EXPECT_NEAR(value, forward, 1e-3f) << "halfway back reads what halfway forward read";
  host.step(15);
  EXPECT_NEAR(value, 0, 1e-4f);
}

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilKilled) {
  // A cycle count of -1 means no end. The 600 frames below are 10 s, or 40 cycles, and none of
  // them may count as a completion.
  Tween t = tweenValue(10, 0.25f).setEase(Ease::Linear).setLoops(-1, LoopType::Restart);
  host.step(600);
  EXPECT_TRUE(t.isActive());
  EXPECT_EQ(completions, 0);
  t.kill();
  host.step();
  EXPECT_FALSE(t.isActive());
}

// ---- callbacks and kill

TEST_F(TweenTest, UpdateRunsEveryFrameAndCompleteOnceAtTheEnd) {
  std::vector<float> seen;
  // 0.1 s is 6 frames and the range is 0 to 6, so linear easing adds 1 per frame and `seen` should
  // hold 1 to 6. This also shows that the update callback runs after the setter, since it reads
  // the value already written.
  Tween t = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 6, 0.1f)
                .setEase(Ease::Linear)
                .onUpdate([&seen, this] { seen.push_back(value); })
                .onComplete([this] { ++completions; });
  // Four frames more than the tween needs, to catch an update or completion after its end.
  host.step(10);
  ASSERT_EQ(seen.size(), 6u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], static_cast<float>(i + 1), 1e-3f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, KillWithoutCompletionLeavesTheValueWhereItIs) {
  Tween t = tweenValue(10, 1.0f);
  host.step(30);
  const float halfway = value;
  t.kill();
  EXPECT_FALSE(t.isActive());
  // Long enough for the tween to have finished had it still been running.
  host.step(60);
  EXPECT_EQ(value, halfway);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(updates, 30);
}

struct CompleteCase {
  const char* label;
  int cycles;
  LoopType type;
  // The 5 s row is still waiting when the kill comes at frame 20, so completion has to work before
  // the tween has started.
  float delay;
  float expected;
};

class KillComplete : public TweenTest, public testing::WithParamInterface<CompleteCase> {};

TEST_P(KillComplete, JumpsToTheEndValueAndCallsComplete) {
  const CompleteCase c = GetParam();
  // A start other than 0 shows that an even yoyo goes back to the real start value, 1, and not to
  // zero.
  value = 1;
  Tween t = tweenValue(10, 1.0f).setLoops(c.cycles, c.type).setDelay(c.delay);
  // A third of a second in: the rows without a delay are still in their first cycle, so completing
  // must skip the remaining cycles and report one completion, not one per cycle.
  host.step(20);
  t.kill(true);
  EXPECT_FLOAT_EQ(value, c.expected);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.isActive());
  // The tween is already over, so a second completing kill must neither call back again nor write
  // the value.
  t.kill(true);
  host.step(60);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, KillComplete,
                         testing::Values(CompleteCase{"Running", 1, LoopType::Restart, 0, 10},
                                         CompleteCase{"InItsDelay", 1, LoopType::Restart, 5, 10},
                                         CompleteCase{"Restarting", 3, LoopType::Restart, 0, 10},
                                         CompleteCase{"YoyoEven", 4, LoopType::Yoyo, 0, 1},
                                         CompleteCase{"YoyoOdd", 3, LoopType::Yoyo, 0, 10}),
                         [](const testing::TestParamInfo<CompleteCase>& param) { return param.param.label; });

TEST_F(TweenTest, PauseHoldsTheTweenAndPlayGoesOn) {
  Tween t = tweenValue(10, 0.5f).setEase(Ease::Linear);
  host.step(15);
  t.pause();
  EXPECT_FALSE(t.isPlaying());
  // Twice the 15 frames that were left, so a tween that ignored the pause would have reached 10.
  host.step(30);
  EXPECT_NEAR(value, 5, 1e-3f);
  t.play();
  host.step(15);
  EXPECT_FLOAT_EQ(value, 10);
}

// ---- handles

TEST_F(TweenTest, AHandleOfAnEndedTweenDoesNothingEvenAfterItsSlotIsReused) {
  Tween old = tweenValue(10, 0.1f);
  // 0.1 s is 6 frames, which ends the first tween and frees its slot.
  host.step(6);
  ASSERT_FALSE(old.isActive());
  ASSERT_EQ(completions, 1);

  // The pool has one free slot now: the next tween takes it.
  float other = 0;
  int otherCompletions = 0;
  Tween fresh = Tweens::To([&other] { return other; }, [&other](float v) { other = v; }, 5, 1.0f)
                    .setEase(Ease::Linear)
                    .onComplete([&otherCompletions] { ++otherCompletions; });
  // Only the new tween is live, so whatever the old handle changed below could only show up on
  // this one.
  ASSERT_EQ(host.engine().tweens().activeCount(), 1);

  // Each setting would be visible if it leaked into the new tween: InQuad would read 1.25 at its
  // halfway point instead of 2.5, and the 100 makes a wrongly attached callback stand out from a
  // normal count.
  old.setEase(Ease::InQuad).setLoops(5).setDelay(3).onComplete([this] { completions += 100; });
  old.pause();
  old.kill(true);
  EXPECT_FALSE(old.isActive());
  EXPECT_FALSE(old.isPlaying());
  EXPECT_EQ(old.elapsed(), 0.0f);
  EXPECT_FALSE(old == fresh);

  EXPECT_TRUE(fresh.isActive());
  EXPECT_TRUE(fresh.isPlaying());
  host.step(30);
  EXPECT_NEAR(other, 2.5f, 1e-3f) << "the new tween kept its own settings";
  host.step(30);
  EXPECT_EQ(otherCompletions, 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AnEmptyHandleIsSafe) {
  Tween none;
  // Setters on a handle with no tween still return something to chain on, and the callback is
  // dropped, so FAIL is not reached.
  none.setEase(Ease::Linear).setLoops(2).onComplete([] { FAIL(); });
  none.kill(true);
  EXPECT_FALSE(none.isActive());
}

// ---- targets

TEST_F(TweenTest, TransformTweensMoveScaleAndTurn) {
  engine::Transform& t = scene.createGameObject("Fish")->transform();
  t.setPosition({1, 1, 0});
  t.setEulerAngles({0, 10, 0});
  // Three tweens share one target and run side by side; starting one does not replace another.
  Tweens::Move(t, {5, -3, 0}, 0.5f).setEase(Ease::Linear);
  Tweens::Scale(t, {3, 3, 3}, 0.5f).setEase(Ease::Linear);
  Tweens::Rotate(t, {0, 350, 0}, 0.5f).setEase(Ease::Linear);
  // Halfway: x from 1 to 5 is 3, y from 1 to -3 is -1, and scale from 1 to 3 is 2.
  host.step(15);
  EXPECT_NEAR(t.position().x, 3, 1e-3f);
  EXPECT_NEAR(t.position().y, -1, 1e-3f);
  EXPECT_NEAR(t.localScale().x, 2, 1e-3f);
  // Along the short way round, through 0 rather than 180.
  EXPECT_NEAR(engine::Quaternion::Angle(t.rotation(), engine::Quaternion::identity()), 0, 0.05f);
  host.step(15);
  EXPECT_NEAR(t.position().x, 5, 1e-4f);
  EXPECT_NEAR(t.eulerAngles().y, 350, 1e-2f);
}

TEST_F(TweenTest, ATweenOfADestroyedObjectEndsSilently) {
  engine::GameObject* go = scene.createGameObject("Fish");
  Tween move = Tweens::Move(go->transform(), {10, 0, 0}, 1.0f).onComplete([this] { ++completions; });
  // A plain value tween knows no object, so it is tied to one by hand. Move ties itself to its
  // transform's object.
  Tween bound = tweenValue(10, 1.0f).setTarget(go);
  host.step(10);
  // Steps follow before the checks, so the test holds whether the object goes at once or during a
  // later frame.
  engine::Destroy(go);
  host.step(2);
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(bound.isActive());
  EXPECT_EQ(completions, 0);
  const float frozen = value;
  host.step(60);
  EXPECT_EQ(value, frozen);
}

// Completing a tween whose object is gone must not write to it: the tween just ends.
struct GoneCase {
  const char* label;
  // Chooses between killing through the tween's handle and killing through its target's address.
  bool byHandle;
};

class TargetGone : public TweenTest, public testing::WithParamInterface<GoneCase> {};

TEST_P(TargetGone, KillWithCompletionDoesNotTouchTheObject) {
  engine::GameObject* go = scene.createGameObject("Fish");
  // Taken while the object lives, because the by-target case needs the address afterwards. Past
  // destroyImmediate it serves only as a key and must not be dereferenced.
  engine::Transform* transform = &go->transform();
  Tween move = Tweens::Move(*transform, {10, 0, 0}, 1.0f).onComplete([this] { ++completions; });
  host.step(5);
  // Destroyed with no step before the kill, so the loop has had no frame in which to drop the
  // tween itself.
  scene.destroyImmediate(go);
  EXPECT_FALSE(move.isActive()) << "a tween of a destroyed object is over";
  if (GetParam().byHandle) {
    move.kill(true);
  } else {
    Tweens::KillTweensOf(transform, true);
  }
  EXPECT_EQ(completions, 0);
  // One frame later the pool must hold no trace of the tween.
  host.step();
  EXPECT_EQ(host.engine().tweens().activeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, TargetGone, testing::Values(GoneCase{"ByHandle", true}, GoneCase{"ByTarget", false}),
                         [](const testing::TestParamInfo<GoneCase>& param) { return param.param.label; });

TEST_F(TweenTest, KillTweensOfEndsOnlyThatTargetsTweens) {
  engine::Transform& a = scene.createGameObject("A")->transform();
  engine::Transform& b = scene.createGameObject("B")->transform();
  Tween moveA = Tweens::Move(a, {10, 0, 0}, 1.0f);
  Tween scaleA = Tweens::Scale(a, {2, 2, 2}, 1.0f);
  Tween moveB = Tweens::Move(b, {10, 0, 0}, 1.0f);
  // Only the address matters: it serves as an id that KillTweensOf matches just like a target.
  int tag = 0;
  // Lasts 2 s, so it is still running after the 60 frames stepped below and is there to be killed
  // by id.
  Tween byId = tweenValue(10, 2.0f).setId(&tag);
  host.step(30);

  // The result is the number of tweens ended: the move and the scale of `a`. Asking again at the
  // end of the test gives 0.
  EXPECT_EQ(Tweens::KillTweensOf(&a), 2);
  EXPECT_FALSE(moveA.isActive());
  EXPECT_FALSE(scaleA.isActive());
  EXPECT_TRUE(moveB.isActive());
  const float ax = a.position().x;
  // Brings the move of `b` to its full 60 frames, while `a` must stay exactly where the kill left
  // it.
  host.step(30);
  EXPECT_EQ(a.position().x, ax);
  EXPECT_FLOAT_EQ(b.position().x, 10);

  EXPECT_EQ(Tweens::KillTweensOf(&tag, true), 1);
  EXPECT_FALSE(byId.isActive());
  EXPECT_EQ(Tweens::KillTweensOf(&a), 0);
}

TEST_F(TweenTest, KillTweensOfWithCompletionFinishesThem) {
  engine::Transform& a = scene.createGameObject("A")->transform();
  Tweens::Move(a, {10, 0, 0}, 1.0f).onComplete([this] { ++completions; });
  // Only 10 of 60 frames have run, so reaching 10 has to come from the kill.
  host.step(10);
  EXPECT_EQ(Tweens::KillTweensOf(&a, true), 1);
  EXPECT_FLOAT_EQ(a.position().x, 10);
  EXPECT_EQ(completions, 1);
}

// ---- failures

struct CallbackThrowCase {
  const char* label;
  bool nonStandard;
  // An exception not derived from std::exception has no message to read, so that row expects the
  // fixed text alone.
  const char* expectedLine;
};

class CallbackThrows : public TweenTest, public testing::WithParamInterface<CallbackThrowCase> {};

TEST_P(CallbackThrows, IsLoggedAndEndsOnlyThatTween) {
  // Set up before the first step, because the exception is thrown and logged inside the loop.
  engine::LogCapture log;
  const bool nonStandard = GetParam().nonStandard;
  // Throws on its first update. A single log line after 30 frames proves that the tween ended
  // there instead of throwing again each frame.
  Tween bad = Tweens::To([] { return 0.0f; }, [](float) {}, 1, 1.0f).onUpdate([nonStandard] {
    if (nonStandard) throw 7;
    throw std::runtime_error("boom");
  });
  // A healthy neighbour in the same frames: it must still reach its end and complete.
  tweenValue(10, 0.5f);
  host.step(30);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, GetParam().expectedLine));
  EXPECT_EQ(log.count("Exception in a tween callback"), 1);
  EXPECT_FALSE(bad.isActive());
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CallbackThrows,
                         testing::Values(CallbackThrowCase{"StdException", false, "Exception in a tween callback: boom"},
                                         CallbackThrowCase{"OtherException", true, "Exception in a tween callback"}),
                         [](const testing::TestParamInfo<CallbackThrowCase>& param) { return param.param.label; });

TEST_F(TweenTest, ATweenStartedByACallbackFirstMovesOnTheNextFrame) {
  float second = 0;
  Tween chained;
  // One frame long, so it completes within the first step and its callback adds a tween while the
  // loop is busy updating.
  tweenValue(1, 1.0f / 60).onComplete([&] {
    chained = Tweens::To([&second] { return second; }, [&second](float v) { second = v; }, 6, 0.1f).setEase(Ease::Linear);
  });
  host.step();
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_TRUE(chained.isActive());
  // The new tween is active but was not advanced in the frame that created it; otherwise this
  // would already read 1.
  EXPECT_EQ(second, 0.0f);
  // From 0 to 6 over 6 frames is 1 per frame, so its first move lands on 1.
  host.step();
  EXPECT_NEAR(second, 1, 1e-3f);
}

}  // namespace
