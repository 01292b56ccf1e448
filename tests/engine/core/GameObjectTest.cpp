// Component hooks, activation and deferred destruction on a real scene stepped by the loop.
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/TestHost.h"
#include "HookJournal.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Weak;
using test::HookJournal;
using test::HookRecorder;
using testing::ElementsAre;
using testing::IsEmpty;

/// Runs a function from one of its hooks, for tests that mutate the scene mid-frame.
class HookAction : public Component {
 public:
  // Either callback may be left empty. The overrides test for that first, because calling an empty
  // std::function throws std::bad_function_call.
  std::function<void(HookAction&)> onUpdate, onLateUpdate;

 protected:
  void update() override {
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override {
    if (onLateUpdate) onLateUpdate(*this);
  }
};

// The members are built in the order they are declared, so scene, a reference obtained from host,
// has to come after it.
class GameObjectTest : public testing::Test {
 protected:
  HookJournal journal;  // outlives the host: the scene's teardown still writes hooks into it
  test::TestHost host;
  engine::Scene& scene = host.scene();
};

TEST_F(GameObjectTest, HooksOfOneComponentRunInLifecycleOrder) {
  GameObject* go = scene.createGameObject("A");
  go->addComponent<HookRecorder>(&journal);
  // Creation on an active object runs awake and onEnable at once.
  EXPECT_THAT(journal.entries, ElementsAre("awake", "onEnable"));

  journal.clear();
  host.step();  // t = 1/60: no physics step is due yet
  EXPECT_THAT(journal.entries, ElementsAre("start", "update", "lateUpdate"));

  journal.clear();
  // A physics step runs once enough frame time has added up to fill 0.02 s. One frame of 1/60 s
  // gives 0.0167 s and no step; two give 0.0333 s and one step, so fixedUpdate appears here, ahead
  // of update.
  host.step();  // t = 2/60: the first 0.02 s step
  EXPECT_THAT(journal.entries, ElementsAre("fixedUpdate", "update", "lateUpdate"));

  journal.clear();
  engine::Destroy(go);
  EXPECT_THAT(journal.entries, IsEmpty()) << "destruction waits for the end of the frame";
  host.step();
  // Waiting for destruction already counts as inactive: no more updates, then the last hooks.
  EXPECT_THAT(journal.entries, ElementsAre("onDisable", "onDestroy"));

  journal.clear();
  host.step(3);
  EXPECT_THAT(journal.entries, IsEmpty());
}

TEST_F(GameObjectTest, DisablingAComponentStopsItsUpdatesButNotItsObject) {
  GameObject* go = scene.createGameObject("A");
  auto* c = go->addComponent<HookRecorder>(&journal);
  host.step();
  journal.clear();
  c->setEnabled(false);
  // Frames 2 and 3 end at 0.0333 s and 0.05 s, so the physics steps at 0.02 s and 0.04 s both fall
  // due here. The lone onDisable therefore shows that fixedUpdate is withheld too, not just that
  // no step was due.
  host.step(2);
  EXPECT_THAT(journal.entries, ElementsAre("onDisable"));
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_FALSE(c->isActiveAndEnabled());

  journal.clear();
  c->setEnabled(true);
  // Frame 4 ends at 0.0667 s and passes the physics step at 0.06 s, which accounts for the single
  // fixedUpdate in the list.
  host.step();
  // Start ran already: enabling again does not repeat it.
  EXPECT_THAT(journal.entries, ElementsAre("onEnable", "fixedUpdate", "update", "lateUpdate"));
}

TEST_F(GameObjectTest, ComponentAddedDuringUpdateFirstUpdatesOnALaterFrame) {
  GameObject* go = scene.createGameObject("Spawner");
  auto* spawner = go->addComponent<HookAction>();
  // The callback adds a component to the very object whose components are being updated. Clearing
  // onUpdate makes it add just one, and has to be its last statement, because the assignment
  // destroys the closure that is running, together with its captures.
  spawner->onUpdate = [this](HookAction& self) {
    self.gameObject().addComponent<HookRecorder>(&journal, "new");
    self.onUpdate = nullptr;
  };
  host.step();
  // awake and onEnable ran inside addComponent, in the middle of the update phase. start, update
  // and lateUpdate are all missing, so the newcomer did not join the frame even for the phase that
  // was still to come.
  EXPECT_THAT(journal.entries, ElementsAre("new.awake", "new.onEnable"));
  journal.clear();
  host.step();
  EXPECT_THAT(journal.entries, ElementsAre("new.start", "new.fixedUpdate", "new.update", "new.lateUpdate"));
}

TEST_F(GameObjectTest, ComponentOnAnInactiveObjectWakesWhenTheObjectIsActivated) {
  GameObject* go = scene.createGameObject("Sleeper");
  // The object is switched off before the component is added. On an active object addComponent
  // would run awake and onEnable at once, and nothing would be left for the activation to do.
  go->setActive(false);
  go->addComponent<HookRecorder>(&journal);
  host.step(2);
  EXPECT_THAT(journal.entries, IsEmpty());

  go->setActive(true);
  // The hooks have run by the time setActive returns; no frame is needed for them. start still
  // waits for the next step.
  EXPECT_THAT(journal.entries, ElementsAre("awake", "onEnable"));
  journal.clear();
  host.step();
  EXPECT_THAT(journal.entries, ElementsAre("start", "fixedUpdate", "update", "lateUpdate"));
}

TEST_F(GameObjectTest, SetActiveOnAParentSwitchesTheWholeSubtree) {
  GameObject* parent = scene.createGameObject("Parent");
  GameObject* child = scene.createGameObject("Child", &parent->transform());
  GameObject* grandchild = scene.createGameObject("Grandchild", &child->transform());
  GameObject* sleepingChild = scene.createGameObject("Sleeping", &parent->transform());
  // Switched off before its recorder is added, so this component never wakes. The check for
  // "s.awake" at the end relies on that order.
  sleepingChild->setActive(false);
  parent->addComponent<HookRecorder>(&journal, "p");
  child->addComponent<HookRecorder>(&journal, "c");
  grandchild->addComponent<HookRecorder>(&journal, "g");
  sleepingChild->addComponent<HookRecorder>(&journal, "s");
  host.step();
  journal.clear();

  parent->setActive(false);
  // Hooks go from the parent down to the grandchild, within the call. Below, activeSelf reports an
  // object's own switch, while activeInHierarchy also needs every ancestor to be on: the child
  // keeps true for the first and gets false for the second.
  EXPECT_THAT(journal.entries, ElementsAre("p.onDisable", "c.onDisable", "g.onDisable"));
  EXPECT_FALSE(parent->activeSelf());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(grandchild->activeInHierarchy());

  journal.clear();
  host.step(2);
  EXPECT_THAT(journal.entries, IsEmpty()) << "no hooks run in an inactive subtree";

  parent->setActive(true);
  EXPECT_THAT(journal.entries, ElementsAre("p.onEnable", "c.onEnable", "g.onEnable"));
  EXPECT_TRUE(grandchild->activeInHierarchy());
  EXPECT_FALSE(sleepingChild->activeInHierarchy()) << "a child switched off itself stays off";

  journal.clear();
  host.step();
  EXPECT_EQ(journal.count("g.update"), 1);
  EXPECT_EQ(journal.count("s.awake"), 0);
}

TEST_F(GameObjectTest, ReparentingUnderAnInactiveParentDeactivates) {
  GameObject* off = scene.createGameObject("Off");
  off->setActive(false);
  GameObject* go = scene.createGameObject("Moving");
  go->addComponent<HookRecorder>(&journal);
  journal.clear();
  // Moving the object re-evaluates its state inside setParent, so onDisable is in the journal
  // before any frame is stepped.
  go->transform().setParent(&off->transform());
  EXPECT_FALSE(go->activeInHierarchy());
  EXPECT_THAT(journal.entries, ElementsAre("onDisable"));
  // A null parent makes the object a root again. Its own switch was never turned off, so with no
  // inactive ancestor left it is active at once.
  go->transform().setParent(nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(GameObjectTest, DestructionIsDeferredToTheEndOfTheFrame) {
  GameObject* victim = scene.createGameObject("Victim");
  // Weak handles read as null once their object is gone, so they can be tested after the frame,
  // when the plain victim pointer must no longer be used.
  Weak<GameObject> weakVictim(victim);
  Weak<HookRecorder> weakComponent(victim->addComponent<HookRecorder>(&journal, "v"));

  bool seenInLateUpdate = false;
  GameObject* killer = scene.createGameObject("Killer");
  auto* action = killer->addComponent<HookAction>();
  action->onUpdate = [&](HookAction& self) {
    engine::Destroy(weakVictim.get());
    self.onUpdate = nullptr;
  };
  action->onLateUpdate = [&](HookAction&) {
    // The guard keeps a victim destroyed too early from being dereferenced: the flag then stays
    // false and the expectation after the step fails instead of the test crashing.
    if (weakVictim) seenInLateUpdate = weakVictim->destroying() && weakComponent != nullptr;
  };
  host.step();

  EXPECT_TRUE(seenInLateUpdate) << "handles read the object until the frame ends";
  EXPECT_EQ(weakVictim.get(), nullptr);
  EXPECT_FALSE(weakComponent);
  // The one object left is the killer.
  EXPECT_EQ(scene.objectCount(), 1u);
  EXPECT_EQ(journal.count("v.onDestroy"), 1);
  EXPECT_EQ(scene.find("Victim"), nullptr);
}

TEST_F(GameObjectTest, DestroyingAParentDestroysItsChildren) {
  GameObject* parent = scene.createGameObject("Parent");
  GameObject* child = scene.createGameObject("Child", &parent->transform());
  GameObject* grandchild = scene.createGameObject("Grandchild", &child->transform());
  parent->addComponent<HookRecorder>(&journal, "p");
  grandchild->addComponent<HookRecorder>(&journal, "g");
  Weak<GameObject> weakChild(child), weakGrandchild(grandchild);
  host.step();
  journal.clear();

  engine::Destroy(parent);
  host.step();
  EXPECT_FALSE(weakChild);
  EXPECT_FALSE(weakGrandchild);
  EXPECT_EQ(scene.objectCount(), 0u);
  EXPECT_TRUE(scene.roots().empty());
  // Every object of the subtree is disabled before any is destroyed, children first.
  std::vector<std::string> teardown;
  for (const std::string& e : journal.entries) {
    // The filter ".onD" keeps onDisable and onDestroy and drops the rest, since onEnable has
    // ".onE" and the other hooks lack "on". The middle object has no recorder, so only p and g
    // show up.
    if (e.find(".onD") != std::string::npos) teardown.push_back(e);
  }
  EXPECT_THAT(teardown, ElementsAre("p.onDisable", "g.onDisable", "g.onDestroy", "p.onDestroy"));
}

// Parent and child both asked for, in either order: the second request finds its object gone
// with the first one's subtree.
struct DestroyOrderCase {
  const char* label;
  bool parentFirst;
};

// GameObjectTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class DestroyBoth : public GameObjectTest, public testing::WithParamInterface<DestroyOrderCase> {};

TEST_P(DestroyBoth, ParentAndChildInTheSameFrame) {
  GameObject* parent = scene.createGameObject("Parent");
  GameObject* child = scene.createGameObject("Child", &parent->transform());
  parent->addComponent<HookRecorder>(&journal, "p");
  child->addComponent<HookRecorder>(&journal, "c");
  Weak<GameObject> weakParent(parent), weakChild(child);
  if (GetParam().parentFirst) {
    engine::Destroy(parent);
    // Destroy only files a request, so child is still a valid pointer here although its parent has
    // already been asked for.
    engine::Destroy(child);
  } else {
    engine::Destroy(child);
    engine::Destroy(parent);
  }
  host.step();
  EXPECT_FALSE(weakParent);
  EXPECT_FALSE(weakChild);
  EXPECT_EQ(scene.objectCount(), 0u);
  // The counts catch a hook that runs twice, which the empty handles above could not show.
  EXPECT_EQ(journal.count("p.onDestroy"), 1);
  EXPECT_EQ(journal.count("c.onDestroy"), 1);
  host.step(2);  // nothing left over for later frames
  EXPECT_EQ(journal.count("c.onDestroy"), 1);
}

// The label becomes the end of the test's name, as in
// Orders/DestroyBoth.ParentAndChildInTheSameFrame/ParentFirst. Labels must therefore be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Orders, DestroyBoth,
                         testing::Values(DestroyOrderCase{"ParentFirst", true}, DestroyOrderCase{"ChildFirst", false}),
                         [](const testing::TestParamInfo<DestroyOrderCase>& param) { return param.param.label; });

/// Asks, from its onDestroy, for the destruction of a component somewhere else.
class DestroysOnDestroy : public Component {
 public:
  Component* other = nullptr;

 protected:
  void onDestroy() override { engine::Destroy(other); }
};

TEST_F(GameObjectTest, DestructionRequestedByOnDestroyIsCarriedOutInTheSamePass) {
  GameObject* first = scene.createGameObject("First");
  GameObject* second = scene.createGameObject("Second");
  auto* target = second->addComponent<HookRecorder>(&journal, "target");
  first->addComponent<DestroysOnDestroy>()->other = target;
  Weak<HookRecorder> weakTarget(target);

  // The target becomes due by two routes: through the request made in the first object's
  // onDestroy, and along with the second object. Its onDestroy must still run once only.
  engine::Destroy(first);
  engine::Destroy(second);  // the component's object goes in the same pass
  host.step();
  EXPECT_FALSE(weakTarget);
  EXPECT_EQ(journal.count("target.onDestroy"), 1);
  EXPECT_EQ(scene.objectCount(), 0u);
  // A request left in the queue would be carried out in one of these frames and raise the count.
  host.step(2);
  EXPECT_EQ(journal.count("target.onDestroy"), 1);
}

TEST_F(GameObjectTest, DestroyingOneComponentKeepsTheObject) {
  GameObject* go = scene.createGameObject("A");
  auto* doomed = go->addComponent<HookRecorder>(&journal, "doomed");
  go->addComponent<HookRecorder>(&journal, "kept");
  Weak<HookRecorder> weak(doomed);
  host.step();
  journal.clear();
  engine::Destroy(doomed);
  // The doomed component stays in the list until the frame ends: index 0 is the Transform, 1 the
  // doomed one and 2 the kept one. getComponent has to pass over index 1 to return index 2.
  EXPECT_EQ(go->getComponent<HookRecorder>(), go->components()[2].get()) << "pending destruction is hidden";
  host.step();
  EXPECT_FALSE(weak);
  EXPECT_EQ(go->components().size(), 2u);  // the Transform and the kept one
  EXPECT_EQ(journal.count("doomed.onDestroy"), 1);
  EXPECT_EQ(journal.count("doomed.update"), 0) << "a component waiting for destruction gets no updates";
  EXPECT_EQ(journal.count("kept.update"), 1);
  EXPECT_EQ(journal.count("kept.onDestroy"), 0);
}

TEST_F(GameObjectTest, TransformCannotBeDestroyedAlone) {
  engine::LogCapture log;
  GameObject* go = scene.createGameObject("A");
  engine::Destroy(&go->transform());
  // The refusal must also leave nothing pending. A request that was logged but still queued would
  // take the Transform away at the end of this frame.
  host.step();
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "Destroying a Transform is not allowed; destroy its GameObject instead"));
  EXPECT_EQ(go->components().size(), 1u);
  EXPECT_EQ(scene.objectCount(), 1u);
}

/// Throws from the hook it is told to.
class Thrower : public Component {
 public:
  std::string failingHook;
  // Chooses a thrown int over a std::runtime_error. An int does not derive from std::exception, so
  // a handler for that type alone would let it through, and it has no message to log.
  bool nonStandard = false;
  int updates = 0;

 protected:
  void awake() override { maybeThrow("awake"); }
  void start() override { maybeThrow("start"); }
  void update() override {
    // Counted before the throw, so that calls which fail are included.
    ++updates;
    maybeThrow("update");
  }

 private:
  void maybeThrow(const char* hook) {
    if (failingHook != hook) return;
    if (nonStandard) throw 42;
    throw std::runtime_error("boom");
  }
};

struct ThrowCase {
  bool nonStandard;
  const char* expectedLine;
};

class HookException : public GameObjectTest, public testing::WithParamInterface<ThrowCase> {};

TEST_P(HookException, IsLoggedAndTheFrameGoesOn) {
  engine::LogCapture log;
  GameObject* go = scene.createGameObject("Broken");
  auto* thrower = go->addComponent<Thrower>();
  // Armed once addComponent has returned, which is early enough because update first runs in a
  // later step.
  thrower->failingHook = "update";
  thrower->nonStandard = GetParam().nonStandard;
  go->addComponent<HookRecorder>(&journal, "same");
  scene.createGameObject("Other")->addComponent<HookRecorder>(&journal, "other");

  host.step(3);
  // Three frames give three lines: the error is reported each time, and the component is not
  // switched off after its first failure.
  EXPECT_EQ(log.count(GetParam().expectedLine), 3);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, GetParam().expectedLine));
  // The failing component keeps being called, and everything after it still runs.
  EXPECT_EQ(thrower->updates, 3);
  EXPECT_EQ(journal.count("same.update"), 3);
  EXPECT_EQ(journal.count("other.lateUpdate"), 3);
}

// The second line ends at the object's name because a thrown int has no text to add.
INSTANTIATE_TEST_SUITE_P(Kinds, HookException,
                         testing::Values(ThrowCase{false, "Exception in Thrower.update on \"Broken\": boom"},
                                         ThrowCase{true, "Exception in Thrower.update on \"Broken\""}));

struct EarlyThrowCase {
  const char* hook;
};

class EarlyHookException : public GameObjectTest, public testing::WithParamInterface<EarlyThrowCase> {};

TEST_P(EarlyHookException, DoesNotKeepTheComponentFromUpdating) {
  engine::LogCapture log;
  GameObject* go = scene.createGameObject("Broken");
  go->setActive(false);  // so that the hook can be armed before awake runs
  auto* thrower = go->addComponent<Thrower>();
  thrower->failingHook = GetParam().hook;
  // In the awake case the exception is thrown within this call and must not escape from it. In the
  // start case it comes in the first of the two frames below.
  go->setActive(true);
  host.step(2);
  EXPECT_TRUE(log.has(engine::LogLevel::Error,
                      std::string("Exception in Thrower.") + GetParam().hook + " on \"Broken\": boom"));
  // Two frames give two updates, so a start that throws does not cost the component its update in
  // that same frame.
  EXPECT_EQ(thrower->updates, 2);
  EXPECT_TRUE(thrower->isActiveAndEnabled());
}

INSTANTIATE_TEST_SUITE_P(Hooks, EarlyHookException, testing::Values(EarlyThrowCase{"awake"}, EarlyThrowCase{"start"}));

TEST_F(GameObjectTest, GetComponentFindsDerivedTypesAndSearchesTheTree) {
  GameObject* parent = scene.createGameObject("Parent");
  GameObject* child = scene.createGameObject("Child", &parent->transform());
  auto* inChild = child->addComponent<HookRecorder>(&journal);
  EXPECT_EQ(parent->getComponent<HookRecorder>(), nullptr);
  EXPECT_EQ(parent->getComponentInChildren<HookRecorder>(), inChild);
  // The search upwards begins at the object itself, so the child's own Transform is found before
  // the parent's.
  EXPECT_EQ(child->getComponentInParent<engine::Transform>(), &child->transform());
  EXPECT_EQ(child->getComponent<Component>(), &child->transform()) << "the Transform comes first";
  child->setActive(false);
  // By default the search skips inactive objects; passing true includes them.
  EXPECT_EQ(parent->getComponentInChildren<HookRecorder>(), nullptr);
  EXPECT_EQ(parent->getComponentInChildren<HookRecorder>(true), inChild);
}

}  // namespace
