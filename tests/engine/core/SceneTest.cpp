/*
 * Tests how a scene finds objects by name, path and component type, holds back activation hooks,
 * orders its frame passes, unloads, and tears itself down. HookRecorder components write entries
 * such as "a.update" into a shared journal, and the hook tests compare those entries with the
 * expected order. The fixture supplies a host and its scene; host.step() runs a frame, in which
 * new components start, updates run and objects marked for destruction go. The last test uses a
 * bare scene without a host, because it examines what the scene's own destructor does.
 */
#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "engine/core/GameObject.h"
#include "support/TestHost.h"
#include "HookJournal.h"

namespace {

using engine::GameObject;
using test::HookJournal;
using test::HookRecorder;
using testing::ElementsAre;
using testing::IsEmpty;

class SceneTest : public testing::Test {
 protected:
  HookJournal journal;  // outlives the host: the scene's teardown still writes hooks into it
  test::TestHost host;
  // Bound to the host's scene, so it must be declared after host.
  engine::Scene& scene = host.scene();
};

TEST_F(SceneTest, FindByNameTakesTheFirstActiveObjectInCreationOrder) {
  // Created first but inactive: the search has to pass over it and go on.
  GameObject* hidden = scene.createGameObject("Shark");
  hidden->setActive(false);
  GameObject* first = scene.createGameObject("Shark");
  scene.createGameObject("Shark");
  GameObject* parent = scene.createGameObject("Parent");
  GameObject* nested = scene.createGameObject("Fin", &parent->transform());

  EXPECT_EQ(scene.find("Shark"), first);
  EXPECT_EQ(scene.find("Fin"), nested) << "names are found at any depth";
  EXPECT_EQ(scene.find("Whale"), nullptr);

  // No frame runs between this call and the next search, so the object is still waiting for
  // removal, and find must already skip it.
  engine::Destroy(first);
  EXPECT_NE(scene.find("Shark"), first) << "an object waiting for destruction is not found";
  // Fin's own active flag is untouched; it disappears from the search because its parent is off.
  parent->setActive(false);
  EXPECT_EQ(scene.find("Fin"), nullptr);
}

TEST_F(SceneTest, FindByPathStartsAtARoot) {
  GameObject* ui = scene.createGameObject("UIRoot");
  GameObject* canvas = scene.createGameObject("Canvas", &ui->transform());
  GameObject* button = scene.createGameObject("Play", &canvas->transform());
  GameObject* decoy = scene.createGameObject("Canvas");  // a root of the same name

  EXPECT_EQ(scene.find("UIRoot/Canvas"), canvas);
  EXPECT_EQ(scene.find("UIRoot/Canvas/Play"), button);
  // The nested Canvas was created before the root one, so the plain name gives it. The path below
  // takes its first part from the roots, where Canvas is the decoy, which has no Play.
  EXPECT_EQ(scene.find("Canvas"), canvas) << "a plain name finds the first in creation order";
  EXPECT_EQ(scene.find("Canvas/Play"), nullptr) << "a path starts at a root";
  // Each part must be a direct child of the one before, and Play sits under Canvas, not under
  // UIRoot.
  EXPECT_EQ(scene.find("UIRoot/Play"), nullptr);
  EXPECT_EQ(scene.find("Missing/Canvas"), nullptr);

  button->setActive(false);
  EXPECT_EQ(scene.find("UIRoot/Canvas/Play"), nullptr);
  button->setActive(true);
  ui->setActive(false);
  EXPECT_EQ(scene.find("UIRoot/Canvas/Play"), nullptr);
  // UIRoot takes its Canvas down with it, so the plain name now falls through to the root decoy.
  EXPECT_EQ(scene.find("Canvas"), decoy);
}

TEST_F(SceneTest, ActivationBatchDefersAwakeUntilItCloses) {
  GameObject* root = nullptr;
  {
    // A batch lasts as long as its scope: the closing brace is what releases the hooks.
    engine::Scene::ActivationBatch outer(scene);
    root = scene.createGameObject("Root");
    root->addComponent<HookRecorder>(&journal, "root");
    {
      engine::Scene::ActivationBatch inner(scene);
      GameObject* child = scene.createGameObject("Child", &root->transform());
      child->addComponent<HookRecorder>(&journal, "child");
    }
    EXPECT_THAT(journal.entries, IsEmpty()) << "an inner batch closing does not release the outer one";
    GameObject* off = scene.createGameObject("Off", &root->transform());
    off->addComponent<HookRecorder>(&journal, "off");
    // Off again before the batch closes, so it must get no awake at all, not a late one.
    off->setActive(false);
    EXPECT_THAT(journal.entries, IsEmpty());
  }
  // Creation order, and only for objects still active when the batch closed.
  EXPECT_THAT(journal.entries, ElementsAre("root.awake", "root.onEnable", "child.awake", "child.onEnable"));
  journal.clear();
  host.step();
  // A frame goes hook by hook across the objects: both starts, both updates, then both
  // lateUpdates, not one object's whole frame at a time.
  EXPECT_THAT(journal.entries, ElementsAre("root.start", "child.start", "root.update", "child.update",
                                           "root.lateUpdate", "child.lateUpdate"));
}

/// Reads a setting in awake, to show that a batch lets fields be set before hooks run.
class ReadsSettingInAwake : public engine::Component {
 public:
  int speed = 1;
  int speedSeenInAwake = 0;

 protected:
  void awake() override { speedSeenInAwake = speed; }
};

TEST_F(SceneTest, ActivationBatchLetsFieldsBeSetBeforeAwake) {
  ReadsSettingInAwake* c = nullptr;
  {
    engine::Scene::ActivationBatch batch(scene);
    // With the batch open, addComponent returns before awake has run. The write of 7 therefore
    // lands first, and awake copies it when the block ends.
    c = scene.createGameObject("A")->addComponent<ReadsSettingInAwake>();
    c->speed = 7;
  }
  EXPECT_EQ(c->speedSeenInAwake, 7);
  ReadsSettingInAwake* direct = scene.createGameObject("B")->addComponent<ReadsSettingInAwake>();
  EXPECT_EQ(direct->speedSeenInAwake, 1) << "without a batch, awake runs inside addComponent";
}

TEST_F(SceneTest, FindObjectOfTypeSkipsInactiveObjectsUnlessAsked) {
  GameObject* off = scene.createGameObject("Off");
  off->setActive(false);
  auto* inactive = off->addComponent<HookRecorder>(&journal);
  EXPECT_EQ(scene.findObjectOfType<HookRecorder>(), nullptr);
  EXPECT_EQ(scene.findObjectOfType<HookRecorder>(true), inactive);
  auto* active = scene.createGameObject("On")->addComponent<HookRecorder>(&journal);
  // The inactive recorder comes earlier in creation order, so the search must step past it rather
  // than stop there.
  EXPECT_EQ(scene.findObjectOfType<HookRecorder>(), active);
  std::vector<HookRecorder*> all;
  scene.findObjectsOfType(all, true);
  // Off was created before On, and being inactive does not move its component back.
  EXPECT_THAT(all, ElementsAre(inactive, active));
}

// Each N gives a distinct, empty component type, so a test can have many types without a class
// written for each.
template <int N>
struct Tagged : engine::Component {};

TEST_F(SceneTest, FindObjectsOfTypeKeepsTheWalkOrderAsComponentsComeAndGo) {
  // The order of a walk over the objects in creation order, each object's components in order.
  GameObject* a = scene.createGameObject("A");
  GameObject* b = scene.createGameObject("B");
  auto* a1 = a->addComponent<Tagged<0>>();
  auto* b1 = b->addComponent<Tagged<0>>();
  // A component of another type between b1 and b2, which must neither appear among the Tagged<0>
  // results nor upset their order.
  b->addComponent<Tagged<1>>();
  auto* b2 = b->addComponent<Tagged<0>>();
  std::vector<Tagged<0>*> found;
  scene.findObjectsOfType(found);
  EXPECT_THAT(found, ElementsAre(a1, b1, b2));

  auto* a2 = a->addComponent<Tagged<0>>();  // joins its object's place, not the end
  auto* c1 = scene.createGameObject("C")->addComponent<Tagged<0>>();
  engine::Destroy(b1);
  found.clear();
  scene.findObjectsOfType(found);
  EXPECT_THAT(found, ElementsAre(a1, a2, b2, c1)) << "a component waiting for destruction is left out";

  host.step();  // b1 goes
  // The next search asks for inactive objects and so still sees b2; the last one does not ask,
  // which leaves c1 alone.
  b->setActive(false);
  engine::Destroy(a);
  found.clear();
  scene.findObjectsOfType(found, true);
  EXPECT_THAT(found, ElementsAre(b2, c1)) << "inactive objects when asked, never one waiting for destruction";
  host.step();
  found.clear();
  scene.findObjectsOfType(found);
  EXPECT_THAT(found, ElementsAre(c1));

  // More types than the scene keeps lists for: the later ones are walked for, with the same answer.
  std::vector<Tagged<1>*> t1;
  std::vector<Tagged<2>*> t2;
  std::vector<Tagged<3>*> t3;
  std::vector<Tagged<4>*> t4;
  std::vector<Tagged<5>*> t5;
  std::vector<Tagged<6>*> t6;
  std::vector<Tagged<7>*> t7;
  std::vector<Tagged<8>*> t8;
  // With Tagged<0> above, these calls bring the searched types to nine.
  scene.findObjectsOfType(t1);
  scene.findObjectsOfType(t2);
  scene.findObjectsOfType(t3);
  scene.findObjectsOfType(t4);
  scene.findObjectsOfType(t5);
  scene.findObjectsOfType(t6);
  scene.findObjectsOfType(t7);
  scene.findObjectsOfType(t8);
  // Added after Tagged<8> was first searched for, so an answer remembered from that search would
  // now be wrong.
  auto* late1 = c1->gameObject().addComponent<Tagged<8>>();
  auto* late2 = scene.createGameObject("D")->addComponent<Tagged<8>>();
  t8.clear();
  scene.findObjectsOfType(t8);
  EXPECT_THAT(t8, ElementsAre(late1, late2));
}

TEST_F(SceneTest, UnloadKeepsObjectsMarkedToSurvive) {
  GameObject* kept = scene.createGameObject("Kept");
  engine::KeepOnSceneLoad(kept);
  // Parented after the mark was set and never marked itself: it has to survive through its parent.
  GameObject* child = scene.createGameObject("Child", &kept->transform());
  scene.createGameObject("Gone");
  // A raw pointer cannot tell whether its object still exists, so survival is checked through weak
  // references.
  engine::Weak<GameObject> weakKept(kept), weakChild(child);
  scene.unloadNonPersistent();
  host.step();
  EXPECT_TRUE(weakKept);
  EXPECT_TRUE(weakChild);
  // Kept and Child. The count shows that Gone was really removed, not just hidden from find.
  EXPECT_EQ(scene.objectCount(), 2u);
  EXPECT_EQ(scene.find("Gone"), nullptr);
}

}  // namespace

namespace {

// A component with only a start hook: its class uses no frame hook.
class StartOnly : public engine::Component {
 public:
  explicit StartOnly(HookJournal* journal) : journal_(journal) {}

 protected:
  void start() override { journal_->add("quiet", "start"); }

 private:
  // Not owned: the journal must outlive the component.
  HookJournal* journal_;
};

TEST_F(SceneTest, FramePassesKeepCreationOrderAsComponentsStartComeBackAndGo) {
  GameObject* a = scene.createGameObject("a");
  a->addComponent<HookRecorder>(&journal, "a");
  scene.createGameObject("quiet")->addComponent<StartOnly>(&journal);
  GameObject* c = scene.createGameObject("c");
  // Turned off before its recorder is added, so c takes no part in the frames until it is turned
  // on below.
  c->setActive(false);
  c->addComponent<HookRecorder>(&journal, "c");
  host.step();
  // The first step also holds the start hooks. Clearing and stepping again leaves one ordinary
  // frame to count.
  journal.clear();
  host.step();
  EXPECT_EQ(journal.count("a.update"), 1);
  EXPECT_EQ(journal.count("c.update"), 0);

  // An object started later joins each pass in its place in creation order.
  GameObject* b = scene.createGameObject("b");
  b->addComponent<HookRecorder>(&journal, "b");
  c->setActive(true);
  host.step();
  journal.clear();
  host.step();
  std::vector<std::string> updates;
  for (const std::string& e : journal.entries) {
    if (e.ends_with(".update")) updates.push_back(e);
  }
  // b and c join in the same frame, but c was created before b, so it goes between a and b.
  EXPECT_THAT(updates, ElementsAre("a.update", "c.update", "b.update"));
  EXPECT_EQ(journal.count("quiet.start"), 0) << "started once, in the first frame";

  // Deactivated and destroyed components drop out of the passes.
  a->setActive(false);
  engine::Destroy(b);
  // Lets the removal take effect; the step after the clear then shows a frame without a and b.
  host.step();
  journal.clear();
  host.step();
  EXPECT_EQ(journal.count("a.update"), 0);
  EXPECT_EQ(journal.count("b.update"), 0);
  EXPECT_EQ(journal.count("c.update"), 1);

  // Coming back, and starting after a destruction, keep the order too.
  a->setActive(true);
  scene.createGameObject("d")->addComponent<HookRecorder>(&journal, "d");
  host.step();
  journal.clear();
  host.step();
  updates.clear();
  for (const std::string& e : journal.entries) {
    if (e.ends_with(".update")) updates.push_back(e);
  }
  // a returns to the front rather than behind c: its place comes from creation, not from when it
  // was last enabled.
  EXPECT_THAT(updates, ElementsAre("a.update", "c.update", "d.update"));
}

}  // namespace

/// From its onDestroy, destroys another object at once and makes a new root object.
class TeardownMeddler : public engine::Component {
 public:
  TeardownMeddler(HookJournal* journal, GameObject* victim) : journal_(journal), victim_(victim) {}

 protected:
  void onDestroy() override {
    journal_->add("meddler", "onDestroy");
    engine::Scene& scene = gameObject().scene();
    // The weak reference gives null if the victim went first, so the hook does not depend on which
    // of the two is torn down earlier.
    if (GameObject* v = victim_.get()) scene.destroyImmediate(v);
    // Made while the scene is already being taken down, so the teardown has to pick up objects
    // added during its own walk.
    scene.createGameObject("Late")->addComponent<test::HookRecorder>(journal_, "late");
  }

 private:
  HookJournal* journal_;
  engine::Weak<GameObject> victim_;
};

// The scene's own end: every object's onDestroy once, roots in creation order and children
// before their parents, including what hooks destroy or create on the way.
TEST(SceneTeardown, EveryObjectIsDestroyedOnceInOrderWhateverTheHooksDo) {
  // Declared outside the block so that it is still alive when the scene's destructor makes the
  // hooks write to it.
  HookJournal journal;
  {
    engine::Scene scene(nullptr);
    GameObject* a = scene.createGameObject("A");
    a->addComponent<HookRecorder>(&journal, "a");
    for (int i = 0; i < 3; ++i) {
      scene.createGameObject("Child", &a->transform())->addComponent<HookRecorder>(&journal, "child");
    }
    GameObject* meddler = scene.createGameObject("Meddler");
    GameObject* victim = scene.createGameObject("Victim");  // a root after the meddler's
    victim->addComponent<HookRecorder>(&journal, "victim");
    meddler->addComponent<TeardownMeddler>(&journal, victim);
    scene.createGameObject("B")->addComponent<HookRecorder>(&journal, "b");
    // Drops the entries from setup; what follows comes from the scene's end at the closing brace.
    journal.clear();
  }
  std::vector<std::string> destroyed;
  for (const std::string& e : journal.entries) {
    // The suffix ".onDestroy" has 10 characters, so "child.onDestroy" becomes "child".
    if (e.ends_with(".onDestroy")) destroyed.push_back(e.substr(0, e.size() - 10));
  }
  // The victim goes inside the meddler's hook, before its own turn as a root, and must not be
  // destroyed again when that turn comes. "late" is last because it was created last.
  EXPECT_THAT(destroyed, ElementsAre("child", "child", "child", "a", "meddler", "victim", "b", "late"));
}
