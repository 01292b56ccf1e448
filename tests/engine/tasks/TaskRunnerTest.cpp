// Frame tasks on the real loop: when they resume, what they wait for, and how they end.
#include "engine/tasks/TaskRunner.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/TestHost.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::TaskHandle;
using engine::Time;
using engine::WaitSeconds;
using engine::WaitUnscaledSeconds;
using engine::WaitUntil;
using testing::ElementsAre;

// Coroutines write down what they do and on which frame into a Trace, and the tests start them on
// a component, step the host frame by frame and compare the record. The first step runs inside
// startCoroutine and later ones inside host.step(), so a task that suspends once a frame has one
// entry more than the frames run. Destroyed locals are counted in the same Trace, which shows
// whether a task's coroutine frame was really freed. A Trace must therefore outlive the host,
// whose teardown can still end tasks.
class TaskOwner : public Component {};

/// What a task did, in order; shared between a test and its coroutines by pointer (coroutine
/// parameters are copied into the frame, so pointers and values are safe, references are not).
struct Trace {
  // Grows together with frames, so entry i of one belongs to entry i of the other.
  std::vector<std::string> steps;
  std::vector<int> frames;  // frame count at each step
  // One for each coroutine frame with a Local that has gone, so a task and its sub-tasks can add
  // several.
  int localsDestroyed = 0;
  void step(const std::string& what) {
    steps.push_back(what);
    frames.push_back(Time::frameCount());
  }
};

/// A task local whose destruction shows that the task's frame was destroyed.
struct Local {
  Trace* trace;
  // Runs whether the coroutine reaches its end, throws or is destroyed while suspended.
  ~Local() { ++trace->localsDestroyed; }
};

// Suspends exactly count times: 2 gives step 1, step 2 and end over two later frames, and 0 gives
// end at once without suspending.
Routine Steps(Trace* t, int count) {
  Local local{t};
  for (int i = 1; i <= count; ++i) {
    t->step("step " + std::to_string(i));
    co_await NextFrame{};
  }
  t->step("end");
}

// Never finishes by itself, so the local's destruction can only come from the task being ended
// from outside.
Routine Forever(Trace* t) {
  Local local{t};
  for (;;) {
    t->step("tick");
    co_await NextFrame{};
  }
}

class TaskTest : public testing::Test {
 protected:
  // The traces outlive the host: tasks still running at teardown touch them as they end.
  Trace trace, second, third, fourth;
  test::TestHost host;
  // Initialised in order of declaration: the scene comes from the host, the object from the scene
  // and the component from the object, so these lines cannot be swapped.
  engine::Scene& scene = host.scene();
  GameObject* go = scene.createGameObject("Owner");
  TaskOwner* owner = go->addComponent<TaskOwner>();
};

// ---- first step and NextFrame

TEST_F(TaskTest, RunsToItsFirstSuspensionInsideStart) {
  TaskHandle h = owner->startCoroutine(Steps(&trace, 2), "steps");
  // No frame has run yet, so this step happened inside startCoroutine.
  EXPECT_THAT(trace.steps, ElementsAre("step 1"));
  EXPECT_FALSE(h.done());
  EXPECT_EQ(h.name(), "steps");
  host.step();
  EXPECT_THAT(trace.steps, ElementsAre("step 1", "step 2"));
  host.step();
  // The last resumption leaves the loop and finishes in the same frame, so two suspensions take
  // two frames and not three.
  EXPECT_THAT(trace.steps, ElementsAre("step 1", "step 2", "end"));
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.localsDestroyed, 1);
  EXPECT_EQ(host.engine().tasks().runningCount(), 0u);
}

TEST_F(TaskTest, ATaskWithoutSuspensionEndsInsideStart) {
  TaskHandle h = owner->startCoroutine(Steps(&trace, 0));
  // The loop body is never entered, so the coroutine reaches its end before startCoroutine
  // returns, and the handle it returns is already done.
  EXPECT_THAT(trace.steps, ElementsAre("end"));
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.localsDestroyed, 1);
}

/// Starts a task from its update on the frame it is told to.
class StartsInUpdate : public Component {
 public:
  Trace* trace = nullptr;
  int onFrame = 1;

 protected:
  void update() override {
    // The count matches on a single frame, so the task is started once however long the host runs.
    if (Time::frameCount() == onFrame) startCoroutine(Steps(trace, 3));
  }
};

TEST_F(TaskTest, NextFrameResumesOnTheNextFrameNeverTheSame) {
  // Started inside update, the same frame's task pass comes later; it must not resume it.
  auto* starter = go->addComponent<StartsInUpdate>();
  // Set before the first frame runs, since update() hands this pointer to the coroutine.
  starter->trace = &trace;
  starter->onFrame = 2;
  host.step(6);
  EXPECT_THAT(trace.steps, ElementsAre("step 1", "step 2", "step 3", "end"));
  // Step 1 runs inside update() on frame 2. A second 2 in this list would mean that the same
  // frame's task pass had resumed it.
  EXPECT_THAT(trace.frames, ElementsAre(2, 3, 4, 5));
}

TEST_F(TaskTest, StartedBetweenFramesItResumesOnTheNextOne) {
  host.step(3);
  owner->startCoroutine(Steps(&trace, 1));
  host.step();
  // The start belongs to frame 3, the last one that ran, and the single wait ends on frame 4.
  EXPECT_THAT(trace.frames, ElementsAre(3, 4));
}

// ---- waiting for time

Routine WaitScaled(Trace* t, float seconds) {
  co_await WaitSeconds{seconds};
  t->step("resumed");
}

Routine WaitUnscaled(Trace* t, float seconds) {
  co_await WaitUnscaledSeconds{seconds};
  t->step("resumed");
}

// One wait together with the number of frames it should take, counted from the frame in which the
// task was started.
struct WaitCase {
  const char* label;
  bool unscaled;
  float seconds;
  float timeScale;
  int startAfterFrames;  // frames run before the task starts
  int expectedFrames;    // frames after the start until it resumes; -1: not within 240
};

class TimedWait : public TaskTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(TimedWait, ResumesOnceTheClockHasRunTheTime) {
  // The lead-in frames run before the time scale is set, so they pass at normal speed and only
  // shift where on the clock the wait begins.
  const WaitCase c = GetParam();
  host.step(c.startAfterFrames);
  Time::setTimeScale(c.timeScale);
  const int startFrame = Time::frameCount();
  owner->startCoroutine(c.unscaled ? WaitUnscaled(&trace, c.seconds) : WaitScaled(&trace, c.seconds));
  // Stops on the frame the task resumes, or after 240 frames, which is how the case that must
  // never resume comes to an end.
  for (int i = 0; i < 240 && trace.frames.empty(); ++i) host.step();
  if (c.expectedFrames < 0) {
    // gtest evaluates the streamed message only when the check fails, and then the list has an
    // entry, so front() is never called on an empty one.
    EXPECT_TRUE(trace.frames.empty()) << "resumed after " << trace.frames.front() - startFrame << " frames";
  } else {
    ASSERT_EQ(trace.frames.size(), 1u);
    EXPECT_EQ(trace.frames.front() - startFrame, c.expectedFrames);
  }
}

// The host runs 60 frames a second, so half a second is 30 frames. At half speed the scaled clock
// needs 60, at zero it stands still, and the unscaled clock takes 60 frames for one second even at
// triple speed.
INSTANTIATE_TEST_SUITE_P(
    Waits, TimedWait,
    testing::Values(WaitCase{"ScaledHalfSecond", false, 0.5f, 1, 0, 30},
                    WaitCase{"ScaledHalfSecondLater", false, 0.5f, 1, 7, 30},
                    WaitCase{"ScaledOneSecondLater", false, 1.0f, 1, 45, 60},
                    WaitCase{"ScaledAtHalfSpeed", false, 0.5f, 0.5f, 0, 60},
                    WaitCase{"ScaledZeroSecondsStillWaitsAFrame", false, 0, 1, 3, 1},
                    WaitCase{"ScaledStandsStillAtTimeScaleZero", false, 0.5f, 0, 0, -1},
                    WaitCase{"UnscaledHalfSecond", true, 0.5f, 1, 0, 30},
                    WaitCase{"UnscaledRunsAtTimeScaleZero", true, 0.5f, 0, 10, 30},
                    WaitCase{"UnscaledIgnoresTheScale", true, 1.0f, 3, 0, 60}),
    [](const testing::TestParamInfo<WaitCase>& param) { return param.param.label; });

TEST_F(TaskTest, EveryStartFrameWaitsTheSameNumberOfFrames) {
  // The clock is a float: the wait must not come a frame early or late depending on when it began.
  std::vector<int> waited;
  for (int start = 0; start < 120; ++start) {
    // A new trace for each round. The loop below does not go on until the task has resumed, and
    // the task ends in that same step, so nothing still points at the trace when it goes out of
    // scope.
    Trace t;
    owner->startCoroutine(WaitScaled(&t, 0.25f));
    const int startFrame = Time::frameCount();
    while (t.frames.empty()) host.step();
    waited.push_back(t.frames.front() - startFrame);
    // Between 0 and 6 extra frames, so the waits begin at varied points on the clock, where a
    // float rounds differently.
    host.step(start % 7);
  }
  // 0.25 seconds at 60 frames a second is 15 frames.
  for (size_t i = 0; i < waited.size(); ++i) EXPECT_EQ(waited[i], 15) << "start " << i;
}

// ---- waiting for a condition or another task

Routine WaitFor(Trace* t, const bool* flag) {
  // The lambda keeps the pointer and not the value, so it sees the flag change while the task
  // sleeps. The flag has to live as long as the wait.
  co_await WaitUntil{[flag] { return *flag; }};
  t->step("resumed");
}

TEST_F(TaskTest, WaitUntilResumesOnTheFirstFrameThePredicateHolds) {
  bool flag = false;
  owner->startCoroutine(WaitFor(&trace, &flag));
  host.step(5);
  EXPECT_TRUE(trace.steps.empty());
  flag = true;
  host.step();
  // The flag is set after frame 5, and the next check is on frame 6.
  EXPECT_THAT(trace.frames, ElementsAre(6));
}

TEST_F(TaskTest, WaitUntilWithATruePredicateStillWaitsForTheNextFrame) {
  bool flag = true;
  host.step(2);
  owner->startCoroutine(WaitFor(&trace, &flag));
  // A condition that is already true does not let the task run on inside startCoroutine.
  EXPECT_TRUE(trace.steps.empty());
  host.step();
  EXPECT_THAT(trace.frames, ElementsAre(3));
}

// The handle is taken by value, so the coroutine holds its own copy after the caller's is gone.
Routine AwaitTask(Trace* t, TaskHandle other) {
  t->step("waiting");
  co_await other;
  t->step("other finished");
}

TEST_F(TaskTest, AwaitingAHandleWaitsUntilThatTaskFinished) {
  Trace& worker = second;
  TaskHandle work = owner->startCoroutine(Steps(&worker, 3));
  owner->startCoroutine(AwaitTask(&trace, work));
  // The worker logs step 1 at its start, steps 2 and 3 on frames 1 and 2 and its end on frame 3,
  // so after two frames the waiter must still be waiting.
  host.step(2);
  EXPECT_THAT(trace.steps, ElementsAre("waiting"));
  host.step();
  ASSERT_TRUE(work.done());
  EXPECT_THAT(trace.steps, ElementsAre("waiting", "other finished"));
  // The waiter goes on in the very frame in which the worker finished, not one later.
  EXPECT_EQ(trace.frames.back(), worker.frames.back());
}

TEST_F(TaskTest, AwaitingAStoppedOrFinishedTaskGoesOn) {
  Trace& worker = second;
  TaskHandle stopped = owner->startCoroutine(Forever(&worker));
  owner->startCoroutine(AwaitTask(&trace, stopped));
  // The waiter is already suspended on this task, so it takes the next frame to notice that the
  // task is over.
  owner->stopCoroutine(stopped);
  host.step();
  EXPECT_THAT(trace.steps, ElementsAre("waiting", "other finished"));

  Trace& again = third;
  owner->startCoroutine(AwaitTask(&again, stopped));
  EXPECT_THAT(again.steps, ElementsAre("waiting", "other finished")) << "a finished task is not waited for";
  Trace& empty = fourth;
  // An empty handle counts as finished, so awaiting it does not suspend.
  owner->startCoroutine(AwaitTask(&empty, TaskHandle{}));
  EXPECT_THAT(empty.steps, ElementsAre("waiting", "other finished"));
}

// Suspends once for each of the given frames. With 0 it runs through in one go, which lets a test
// look at a sub-task that never suspends.
Routine Sub(Trace* t, const char* name, int frames) {
  Local local{t};
  t->step(std::string(name) + " begins");
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  t->step(std::string(name) + " ends");
}

// Has no Local of its own, so the destroyed count belongs to the two sub-tasks alone.
Routine Outer(Trace* t) {
  t->step("outer begins");
  co_await Sub(t, "instant", 0);
  t->step("after instant");
  co_await Sub(t, "sub", 2);
  t->step("outer ends");
}

TEST_F(TaskTest, AwaitingARoutineRunsItAsASubTask) {
  TaskHandle h = owner->startCoroutine(Outer(&trace), "outer");
  // A sub-task that does not suspend lets the outer one carry straight on.
  EXPECT_THAT(trace.steps, ElementsAre("outer begins", "instant begins", "instant ends", "after instant",
                                       "sub begins"));
  host.step(5);
  EXPECT_THAT(trace.steps, ElementsAre("outer begins", "instant begins", "instant ends", "after instant",
                                       "sub begins", "sub ends", "outer ends"));
  EXPECT_TRUE(h.done());
  // The sub-task began before any frame had run and waits twice, so it ends on frame 2.
  EXPECT_EQ(trace.frames[5], 2);
  EXPECT_LE(trace.frames[6] - trace.frames[5], 1) << "the outer task goes on when the sub-task ends";
  EXPECT_EQ(trace.localsDestroyed, 2);
}

TEST_F(TaskTest, StoppingATaskAlsoEndsTheSubTaskItAwaits) {
  TaskHandle h = owner->startCoroutine(Outer(&trace), "outer");
  // Makes sure the outer task is suspended inside the second sub-task, since stopping it anywhere
  // else would not test the chain.
  ASSERT_EQ(trace.steps.back(), "sub begins");
  owner->stopCoroutine(h);
  // The first came from the sub-task that ended at once, the second from the one that was still
  // waiting.
  EXPECT_EQ(trace.localsDestroyed, 2) << "the awaited sub-task ended with its parent";
  host.step(5);
  EXPECT_EQ(trace.steps.back(), "sub begins");
  EXPECT_EQ(host.engine().tasks().runningCount(), 0u);
}

// ---- stopping

TEST_F(TaskTest, StopByHandleEndsTheTaskAtOnce) {
  TaskHandle h = owner->startCoroutine(Forever(&trace));
  host.step(2);
  owner->stopCoroutine(h);
  // Checked without running a frame: stopping destroys the coroutine frame straight away.
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.localsDestroyed, 1) << "the task's locals go when it is stopped";
  host.step(3);
  // One tick at the start and one on each of the two frames before the stop.
  EXPECT_EQ(trace.steps.size(), 3u);
  owner->stopCoroutine(h);  // stopping twice is harmless
  EXPECT_EQ(trace.localsDestroyed, 1);
}

TEST_F(TaskTest, StopByNameEndsOnlyTheOwnersTasksOfThatName) {
  // Names for the fixture's four traces: two tasks called a and one called b on the same owner,
  // and another a on a different object.
  Trace &a1 = trace, &a2 = second, &b = third, &otherA = fourth;
  owner->startCoroutine(Forever(&a1), "a");
  owner->startCoroutine(Forever(&a2), "a");
  owner->startCoroutine(Forever(&b), "b");
  auto* other = scene.createGameObject("Other")->addComponent<TaskOwner>();
  other->startCoroutine(Forever(&otherA), "a");

  owner->stopCoroutine("a");
  host.step(2);
  EXPECT_EQ(a1.localsDestroyed + a2.localsDestroyed, 2);
  // Both stopped tasks have just the tick from their start, while the others also ticked on the
  // two frames that followed.
  EXPECT_EQ(a1.steps.size() + a2.steps.size(), 2u);
  EXPECT_EQ(b.steps.size(), 3u);
  EXPECT_EQ(otherA.steps.size(), 3u);

  owner->stopAllCoroutines();
  EXPECT_EQ(b.localsDestroyed, 1);
  // Stopping all tasks reaches only those started through this component.
  EXPECT_EQ(otherA.localsDestroyed, 0);
}

TEST_F(TaskTest, DisablingTheComponentLeavesItsTasksRunning) {
  owner->startCoroutine(Forever(&trace));
  owner->setEnabled(false);
  host.step(2);
  // One tick at the start and two from frames run while the component was disabled.
  EXPECT_EQ(trace.steps.size(), 3u);
}

// What ends a task from outside: its object (or an ancestor) going inactive or being destroyed.
struct EndCase {
  const char* label;
  // Gets the object, its parent and the component, so each case can act on the level it is about.
  std::function<void(GameObject& object, GameObject& parent, TaskOwner& owner)> action;
  bool endsAtOnce;  // or at the end of the frame
};

class OwnerEnds : public testing::TestWithParam<EndCase> {};

TEST_P(OwnerEnds, TheTaskEndsAndItsLocalsAreDestroyed) {
  // Declared before the host and so destroyed after it, which keeps the pointer held by the
  // coroutine valid to the end.
  Trace trace;
  test::TestHost host;
  GameObject* parent = host.scene().createGameObject("Parent");
  GameObject* go = host.scene().createGameObject("Owner", &parent->transform());
  auto* owner = go->addComponent<TaskOwner>();
  TaskHandle h = owner->startCoroutine(Forever(&trace));
  host.step();
  GetParam().action(*go, *parent, *owner);
  // Checked before another frame runs, so a way that ends the task too late cannot hide behind the
  // steps below.
  if (GetParam().endsAtOnce) {
    EXPECT_EQ(trace.localsDestroyed, 1);
    EXPECT_TRUE(h.done());
  }
  host.step(3);
  EXPECT_EQ(trace.localsDestroyed, 1);
  EXPECT_TRUE(h.done());
  // One tick at the start, one on the first frame, and perhaps one more on the frame at whose end
  // a delayed destruction happens.
  EXPECT_LE(trace.steps.size(), 3u);
  EXPECT_EQ(host.engine().tasks().runningCount(), 0u);
}

// Deactivating an object or its parent and destroyImmediate act during the call. Destroy takes
// effect at the end of the frame, so in those cases the task may still run once.
INSTANTIATE_TEST_SUITE_P(
    Ways, OwnerEnds,
    testing::Values(EndCase{"DeactivateObject", [](GameObject& o, GameObject&, TaskOwner&) { o.setActive(false); }, true},
                    EndCase{"DeactivateParent", [](GameObject&, GameObject& p, TaskOwner&) { p.setActive(false); }, true},
                    EndCase{"DestroyObject", [](GameObject& o, GameObject&, TaskOwner&) { engine::Destroy(&o); }, false},
                    EndCase{"DestroyParent", [](GameObject&, GameObject& p, TaskOwner&) { engine::Destroy(&p); }, false},
                    EndCase{"DestroyComponent", [](GameObject&, GameObject&, TaskOwner& c) { engine::Destroy(&c); }, false},
                    EndCase{"DestroyImmediate",
                            [](GameObject& o, GameObject&, TaskOwner&) { o.scene().destroyImmediate(&o); }, true}),
    [](const testing::TestParamInfo<EndCase>& param) { return param.param.label; });

TEST_F(TaskTest, AReactivatedObjectDoesNotBringItsTasksBack) {
  owner->startCoroutine(Forever(&trace));
  go->setActive(false);
  go->setActive(true);
  host.step(2);
  // Only the tick from the start: going inactive ended the task for good, and becoming active
  // again does not start a new one.
  EXPECT_EQ(trace.steps.size(), 1u);
}

TEST_F(TaskTest, AnInactiveObjectCannotStartTasks) {
  engine::LogCapture log;
  go->setActive(false);
  TaskHandle h = owner->startCoroutine(Steps(&trace, 1), "late");
  // The caller still gets a handle, one that is already done, so awaiting or stopping it needs no
  // special case.
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(trace.steps.empty());
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "Frame task \"late\" not started: object \"Owner\" is inactive"));
}

// What a task may do to itself or its owner from inside its own step.
struct SelfCase {
  // Names one way of ending the task; the action gets the owner and the task's own handle.
  const char* label;
  std::function<void(TaskOwner& owner, const TaskHandle& self)> action;
};

// The handle comes in through a pointer because it does not exist until startCoroutine returns,
// which is after the first step. The task suspends once before it reads it.
Routine EndsItself(Trace* t, TaskOwner* owner, const TaskHandle* self, const SelfCase* how) {
  Local local{t};
  t->step("first");
  co_await NextFrame{};
  how->action(*owner, *self);  // the owner may be gone after this line
  std::string stillHere = "after the action";  // the frame is still ours until we suspend
  t->step(stillHere);
  co_await NextFrame{};
  // Whatever the action was, the suspension above is where the task has to end, so reaching this
  // line is a failure.
  t->step("must not run");
}

class SelfEnding : public testing::TestWithParam<SelfCase> {};

TEST_P(SelfEnding, IsSafeAndEndsTheTaskAtItsNextSuspension) {
  Trace trace;
  test::TestHost host;
  GameObject* go = host.scene().createGameObject("Owner");
  auto* owner = go->addComponent<TaskOwner>();
  // Made before the task starts, so that the coroutine can be given its address and find the
  // handle there when it resumes.
  auto self = std::make_unique<TaskHandle>();
  *self = owner->startCoroutine(EndsItself(&trace, owner, self.get(), &GetParam()), "self");
  host.step(4);
  EXPECT_THAT(trace.steps, ElementsAre("first", "after the action"));
  // Exactly once: destroying the frame both during the action and at the suspension would count
  // two.
  EXPECT_EQ(trace.localsDestroyed, 1);
  EXPECT_TRUE(self->done());
  EXPECT_EQ(host.engine().tasks().runningCount(), 0u);
}

// Covers stopping, deactivating and destroying. In the last case the owner is gone before the
// action returns, while the task that called it is still running.
INSTANTIATE_TEST_SUITE_P(
    Ways, SelfEnding,
    testing::Values(SelfCase{"StopByHandle", [](TaskOwner& o, const TaskHandle& h) { o.stopCoroutine(h); }},
                    SelfCase{"StopByName", [](TaskOwner& o, const TaskHandle&) { o.stopCoroutine("self"); }},
                    SelfCase{"StopAll", [](TaskOwner& o, const TaskHandle&) { o.stopAllCoroutines(); }},
                    SelfCase{"DeactivateOwner", [](TaskOwner& o, const TaskHandle&) { o.gameObject().setActive(false); }},
                    SelfCase{"DestroyOwnerObject", [](TaskOwner& o, const TaskHandle&) { engine::Destroy(&o.gameObject()); }},
                    SelfCase{"DestroyOwnerComponent", [](TaskOwner& o, const TaskHandle&) { engine::Destroy(&o); }},
                    SelfCase{"DestroyOwnerObjectImmediately",
                             [](TaskOwner& o, const TaskHandle&) { o.gameObject().scene().destroyImmediate(&o.gameObject()); }}),
    [](const testing::TestParamInfo<SelfCase>& param) { return param.param.label; });

// ---- failures

Routine Throws(Trace* t, int afterFrames) {
  // Destroyed as the exception leaves the coroutine, so the count also rises for a task that
  // fails.
  Local local{t};
  for (int i = 0; i < afterFrames; ++i) co_await NextFrame{};
  t->step("throwing");
  throw std::runtime_error("boom");
}

TEST_F(TaskTest, AnExceptionIsLoggedAndEndsOnlyThatTask) {
  engine::LogCapture log;
  Trace& bystander = second;
  owner->startCoroutine(Forever(&bystander), "bystander");
  TaskHandle failing = owner->startCoroutine(Throws(&trace, 2), "failing");
  host.step(4);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "Exception in frame task \"failing\": boom"));
  // Logged once: a failed task is not resumed on the two frames that remain.
  EXPECT_EQ(log.count("Exception in frame task"), 1);
  EXPECT_TRUE(failing.done());
  EXPECT_EQ(trace.localsDestroyed, 1);
  // One tick at the start and four more, so the task started beside the failing one did not miss a
  // frame.
  EXPECT_EQ(bystander.steps.size(), 5u);
}

TEST_F(TaskTest, AnExceptionInTheFirstStepIsLoggedInsideStart) {
  engine::LogCapture log;
  TaskHandle h = owner->startCoroutine(Throws(&trace, 0), "eager");
  // The exception does not leave startCoroutine; the caller gets a finished handle instead.
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.localsDestroyed, 1);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "Exception in frame task \"eager\": boom"));
}

Routine WaitsOnAFailingCondition(Trace* t) {
  Local local{t};
  // The return type is written out because the body has no return statement and would otherwise be
  // deduced as void, which is not a condition.
  co_await WaitUntil{[] () -> bool { throw std::runtime_error("bad predicate"); }};
  t->step("must not run");
}

TEST_F(TaskTest, AnExceptionInAWaitConditionEndsOnlyThatTask) {
  engine::LogCapture log;
  Trace& bystander = second;
  owner->startCoroutine(WaitsOnAFailingCondition(&trace), "picky");
  owner->startCoroutine(Forever(&bystander));
  host.step(2);
  // The condition is called by the runner and not by the coroutine's own code, yet the error is
  // logged under the name of the task that was waiting.
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "Exception in frame task \"picky\": bad predicate"));
  EXPECT_TRUE(trace.steps.empty());
  EXPECT_EQ(trace.localsDestroyed, 1);
  // The second task was started after the failing one and still gets its tick on each of the two
  // frames.
  EXPECT_EQ(bystander.steps.size(), 3u);
}

}  // namespace
