/*
 * Checks that the world position, rotation and scale of a transform agree with the local values
 * along its chain of parents, through writes, reparenting and changes of sibling order. The tests
 * build small trees in the scene of a TestHost that the fixture makes anew for each test. They
 * write on one side, local or world, and read on the other. Expected values are worked out by
 * hand, taken from a twin object set in another way, or taken from the walked reads, which the
 * kept world values must match bit for bit.
 */
#include "engine/core/Transform.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using testing::ElementsAre;

void ExpectNear(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void ExpectSameRotation(Quaternion actual, Quaternion expected) {
  // Compares what the rotations do to the axes, so a quaternion of the opposite sign passes as the
  // same rotation.
  for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) ExpectNear(actual * axis, expected * axis);
}

class TransformTest : public testing::Test {
 protected:
  // Declared before scene, because members are initialised in this order and scene refers into the
  // host.
  test::TestHost host;
  engine::Scene& scene = host.scene();

  // Without a parent the object becomes a root of the scene. The tests keep the returned reference
  // while they create further objects.
  Transform& make(const char* name, Transform* parent = nullptr) {
    return scene.createGameObject(name, parent)->transform();
  }
  // Keeps the order of the list, so the result can be matched against an expected sibling order.
  std::vector<std::string> names(const std::vector<Transform*>& list) {
    std::vector<std::string> out;
    for (Transform* t : list) out.push_back(t->gameObject().name);
    return out;
  }
};

TEST_F(TransformTest, WorldValuesComposeThroughTheParents) {
  Transform& parent = make("Parent");
  parent.setLocalPosition({10, 0, 0});
  parent.setLocalRotation(Quaternion::Euler(0, 90, 0));
  parent.setLocalScale({2, 2, 2});
  Transform& child = make("Child", &parent);
  child.setLocalPosition({1, 0, 0});
  child.setLocalRotation(Quaternion::Euler(0, 0, 90));
  child.setLocalScale({1, 3, 1});

  // Scaled by 2, then yawed 90 degrees (right turns to back), then moved by the parent.
  ExpectNear(child.position(), {10, 0, -2});
  ExpectSameRotation(child.rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90));
  // Scales multiply by component: 2 times {1, 3, 1}. The parent's scale is even, so the child's
  // roll does not disturb the product.
  ExpectNear(child.lossyScale(), {2, 6, 2});
  ExpectNear(child.forward(), child.rotation() * Vector3::forward());

  Transform& grandchild = make("Grandchild", &child);
  grandchild.setLocalPosition({0, 1, 0});
  // A child's local position is a point in its parent's space, so both ways have to agree.
  ExpectNear(grandchild.position(), child.transformPoint({0, 1, 0}));
  // The child's up (rolled to its left, then yawed) scaled by 2 * 3.
  ExpectNear(grandchild.position(), child.position() + child.rotation() * Vector3{0, 6, 0});
  ExpectNear(child.inverseTransformPoint(grandchild.position()), {0, 1, 0});
}

// Under a turned parent with an uneven scale a child's space is sheared: only applying each
// transform's scale, turn and move in turn, child first, lands a point where it belongs.
TEST_F(TransformTest, PointsMapThroughEachAncestorInTurn) {
  Transform& root = make("Root");
  root.setLocalPosition({1, 2, 3});
  root.setLocalRotation(Quaternion::Euler(0, 0, 90));
  root.setLocalScale({2, 1, 1});
  Transform& middle = make("Middle", &root);
  middle.setLocalPosition({0, 1, 0});
  middle.setLocalRotation(Quaternion::Euler(0, 0, 45));
  middle.setLocalScale({1, 3, 1});
  Transform& leaf = make("Leaf", &middle);
  leaf.setLocalPosition({1, 1, 0});

  // One level of the mapping, written out from local values alone so that the expected point does
  // not rest on the world reads under test.
  auto step = [](const Transform& t, Vector3 p) {
    return t.localPosition() + t.localRotation() * Vector3::Scale(t.localScale(), p);
  };
  // The middle step takes {1, 1, 0} to about {-1.414, 3.828, 0}, and the root step takes that to
  // {-2.828, -0.828, 3}. A single turn of 135 degrees with a scale of {2, 3, 1} from the middle's
  // position would land at {-3.536, 1.293, 3} instead.
  const Vector3 expected = step(root, step(middle, leaf.localPosition()));
  ExpectNear(leaf.position(), expected);
  ExpectNear(middle.transformPoint({1, 1, 0}), expected);
  // The inverse through the root alone must stop at the point as the middle step left it; the next
  // line undoes both levels.
  ExpectNear(root.inverseTransformPoint(expected), step(middle, {1, 1, 0}));
  ExpectNear(middle.inverseTransformPoint(expected), {1, 1, 0});

  // Setting a world position has to undo the sheared chain as well, not just read through it.
  leaf.setPosition({-2, 4, 1});
  ExpectNear(leaf.position(), {-2, 4, 1});
}

TEST_F(TransformTest, PositionAndRotationInOneSetMatchTheTwoSets) {
  // The one set has a shortcut under a plain root that turns and scales nothing (the pool);
  // every other parent, and a rectangle on either side, takes the two sets themselves.
  struct Case {
    const char* name;
    Vector3 rootPosition;
    Quaternion rootRotation;
    Vector3 rootScale;
    // The parent is then a child of the root, moved by {0, 1, 0}, instead of the root itself.
    bool nested;
    // The two objects under test get a RectTransform.
    bool rect;
  };
  const Quaternion noTurn = Quaternion::identity();
  // The row turned by -0 is equal in value to no turn and differs only in a sign bit, so it sits
  // right at the edge of the shortcut's condition.
  const Case cases[] = {
      {"plain root", {5, -3, 2}, noTurn, Vector3::one(), false, false},
      {"scaled root", {5, -3, 2}, noTurn, {2, 0.5f, 1}, false, false},
      {"turned root", {5, -3, 2}, Quaternion::Euler(0, 0, 30), Vector3::one(), false, false},
      {"root turned by -0", {5, -3, 2}, {-0.0f, 0, 0, 1}, Vector3::one(), false, false},
      {"under a child of the root", {5, -3, 2}, noTurn, Vector3::one(), true, false},
      {"a rectangle under a plain root", {5, -3, 2}, noTurn, Vector3::one(), false, true},
  };
  const Vector3 p{1.5f, -7.25f, 0};
  const Quaternion q = Quaternion::LookRotation({-0.6f, 0.8f, 0});
  for (const Case& c : cases) {
    // Roots of earlier cases stay in the scene; a case touches only the objects it has just made.
    Transform& root = make("Root");
    root.setLocalPosition(c.rootPosition);
    root.setLocalRotation(c.rootRotation);
    root.setLocalScale(c.rootScale);
    Transform* parent = c.nested ? &make("Middle", &root) : &root;
    if (c.nested) parent->setLocalPosition({0, 1, 0});
    auto child = [&](const char* name) -> Transform& {
      GameObject* go = scene.createGameObject(name, parent);
      if (c.rect) go->addComponent<engine::RectTransform>();
      // Asked for after the component was added, since adding a RectTransform changes which
      // transform the object has.
      return go->transform();
    };
    Transform& once = child("Once");
    Transform& twice = child("Twice");
    once.setPositionAndRotation(p, q);
    // The twin under the same parent takes the two separate sets, position first, and serves as
    // the expected result.
    twice.setPosition(p);
    twice.setRotation(q);
    // The twins share a parent, so equal placement means equal local values; no tolerance is given
    // here, while the world values below are checked to within one.
    EXPECT_EQ(once.localPosition(), twice.localPosition()) << c.name;
    EXPECT_EQ(once.localRotation(), twice.localRotation()) << c.name;
    ExpectNear(once.position(), p);
    ExpectSameRotation(once.rotation(), q);
  }
}

TEST_F(TransformTest, SettingWorldValuesUnderAParentWritesTheMatchingLocalOnes) {
  Transform& parent = make("Parent");
  parent.setLocalPosition({1, 2, 3});
  parent.setLocalRotation(Quaternion::Euler(30, 40, 50));
  parent.setLocalScale({2, 0.5f, 4});
  Transform& child = make("Child", &parent);

  child.setPosition({-4, 5, 6});
  ExpectNear(child.position(), {-4, 5, 6});
  // Sends the stored local position back through the parent, which shows that the write went into
  // the local value and that it is the matching one.
  ExpectNear(parent.transformPoint(child.localPosition()), {-4, 5, 6});

  const Quaternion world = Quaternion::Euler(10, 200, 300);
  child.setRotation(world);
  ExpectSameRotation(child.rotation(), world);
  // The world rotation is the parent's times the local one, so the local value must have the
  // parent's turn taken out.
  ExpectSameRotation(parent.rotation() * child.localRotation(), world);

  child.translate({1, 0, 0});
  // The step is taken along the world's axes in world units: x goes from -4 to -3, although both
  // parent and child are turned and the parent is scaled.
  ExpectNear(child.position(), {-3, 5, 6});
}

struct ReparentCase {
  bool worldPositionStays;
};

// The fixture is not a parameterised one, so the parameter comes in through WithParamInterface.
class Reparent : public TransformTest, public testing::WithParamInterface<ReparentCase> {};

TEST_P(Reparent, KeepsWorldOrLocalValuesAsAsked) {
  Transform& oldParent = make("Old");
  oldParent.setLocalPosition({5, 0, 0});
  oldParent.setLocalScale({2, 2, 2});
  Transform& newParent = make("New");
  newParent.setLocalPosition({0, -3, 1});
  newParent.setLocalRotation(Quaternion::Euler(0, 0, 90));
  // Both parents have even scales, so the child's world scale can be kept exactly under a turned
  // parent; an uneven one would shear it.
  newParent.setLocalScale({0.5f, 0.5f, 0.5f});
  Transform& child = make("Child", &oldParent);
  child.setLocalPosition({1, 1, 0});
  child.setLocalRotation(Quaternion::Euler(0, 45, 0));

  // Taken before the move, because afterwards one of the two sets has been rewritten. The child
  // starts at {5, 0, 0} + 2 * {1, 1, 0} = {7, 2, 0} in the world.
  const Vector3 worldPos = child.position(), localPos = child.localPosition();
  const Quaternion worldRot = child.rotation(), localRot = child.localRotation();
  const Vector3 worldScale = child.lossyScale(), localScale = child.localScale();

  child.setParent(&newParent, GetParam().worldPositionStays);
  EXPECT_EQ(child.parent(), &newParent);
  EXPECT_THAT(names(newParent.children()), ElementsAre("Child"));
  EXPECT_TRUE(oldParent.children().empty());
  if (GetParam().worldPositionStays) {
    // To stay at {7, 2, 0} the local position has to become {10, -14, -2}: halved, turned by 90
    // degrees and moved by {0, -3, 1}, it comes back to the same point.
    ExpectNear(child.position(), worldPos);
    ExpectSameRotation(child.rotation(), worldRot);
    ExpectNear(child.lossyScale(), worldScale);
  } else {
    ExpectNear(child.localPosition(), localPos);
    ExpectSameRotation(child.localRotation(), localRot);
    ExpectNear(child.localScale(), localScale);
    // With local values kept the child jumps: {1, 1, 0} is halved, turned to {-0.5, 0.5, 0} and
    // moved to {-0.5, -2.5, 1}.
    ExpectNear(child.position(), newParent.transformPoint(localPos));
  }

  child.setParent(nullptr, GetParam().worldPositionStays);
  EXPECT_EQ(child.parent(), nullptr);
  // A transform without a parent joins the scene's roots, in last place.
  EXPECT_EQ(scene.roots().back(), &child);
}

INSTANTIATE_TEST_SUITE_P(Modes, Reparent, testing::Values(ReparentCase{true}, ReparentCase{false}));

TEST_F(TransformTest, SiblingOrderCanBeRearranged) {
  Transform& parent = make("Parent");
  Transform& a = make("A", &parent);
  Transform& b = make("B", &parent);
  Transform& c = make("C", &parent);
  EXPECT_EQ(a.siblingIndex(), 0);
  EXPECT_EQ(b.siblingIndex(), 1);
  EXPECT_EQ(c.siblingIndex(), 2);
  EXPECT_EQ(parent.getChild(1), &b);
  // An index outside the list gives null at either end; a negative one does not count from the
  // back.
  EXPECT_EQ(parent.getChild(3), nullptr);
  EXPECT_EQ(parent.getChild(-1), nullptr);

  c.setAsFirstSibling();
  EXPECT_THAT(names(parent.children()), ElementsAre("C", "A", "B"));
  c.setAsLastSibling();
  EXPECT_THAT(names(parent.children()), ElementsAre("A", "B", "C"));
  // The index is the place in the finished list: A is taken out of A, B, C and stands at 1,
  // between B and C.
  a.setSiblingIndex(1);
  EXPECT_THAT(names(parent.children()), ElementsAre("B", "A", "C"));
  EXPECT_EQ(a.siblingIndex(), 1);
  b.setSiblingIndex(99);  // past the end: last
  EXPECT_THAT(names(parent.children()), ElementsAre("A", "C", "B"));
  b.setSiblingIndex(-5);  // before the start: first
  EXPECT_THAT(names(parent.children()), ElementsAre("B", "A", "C"));
  // A child moved to another parent goes last there.
  Transform& other = make("Other");
  make("X", &other);
  a.setParent(&other);
  EXPECT_THAT(names(other.children()), ElementsAre("X", "A"));
  EXPECT_THAT(names(parent.children()), ElementsAre("B", "C"));
}

TEST_F(TransformTest, RootsHaveASiblingOrderToo) {
  Transform& first = make("First");
  Transform& second = make("Second");
  // Relies on the scene having no roots of its own when the test begins.
  EXPECT_EQ(second.siblingIndex(), 1);
  second.setAsFirstSibling();
  EXPECT_THAT(names(scene.roots()), ElementsAre("Second", "First"));
  EXPECT_EQ(first.siblingIndex(), 1);
}

TEST_F(TransformTest, FindFollowsAPathOfChildNames) {
  Transform& root = make("Root");
  Transform& panel = make("Panel", &root);
  Transform& button = make("Button", &panel);
  make("Label", &root);
  EXPECT_EQ(root.find("Panel"), &panel);
  // Each part of the path is looked up among the direct children of the one before it.
  EXPECT_EQ(root.find("Panel/Button"), &button);
  EXPECT_EQ(panel.find("Button"), &button);
  EXPECT_EQ(root.find("Button"), nullptr) << "find looks at children, not at every descendant";
  EXPECT_EQ(root.find("Panel/Missing"), nullptr);
  // Label has no children, so the path fails even though a Button exists elsewhere in the tree.
  EXPECT_EQ(root.find("Label/Button"), nullptr);
  // The search starts below the transform; its own name is not part of the path.
  EXPECT_EQ(root.find("Root"), nullptr);
  // Holds for a grandchild too: the check goes up the whole chain, not just to the direct parent.
  EXPECT_TRUE(button.isChildOf(&root));
  EXPECT_FALSE(root.isChildOf(&button));
  EXPECT_EQ(button.root(), &root);
}

TEST_F(TransformTest, ParentingUnderADescendantIsRefused) {
  Transform& parent = make("Parent");
  Transform& child = make("Child", &parent);
  // In a debug build the call runs in a child process that must die with "cycle" in its output.
  // With NDEBUG it runs right here, and the two checks below then show that the refused call left
  // the tree as it was.
  EXPECT_DEBUG_DEATH(parent.setParent(&child), "cycle");
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_EQ(child.parent(), &parent);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
  Transform& t = make("Eye");
  t.setPosition({1, 2, 3});
  // The argument is a point in the world, not a direction: from {1, 2, 3} this one lies 7 straight
  // ahead, and the next lies 3 to the right.
  t.lookAt({1, 2, 10});
  ExpectNear(t.forward(), Vector3::forward());
  t.lookAt({4, 2, 3});
  ExpectNear(t.forward(), Vector3::right());
  ExpectNear(t.up(), Vector3::up());
}

TEST_F(TransformTest, EulerAnglesReadBackWhatWasSet) {
  Transform& parent = make("Parent");
  parent.setEulerAngles({0, 90, 0});
  Transform& child = make("Child", &parent);
  child.setEulerAngles({0, 120, 0});
  // The setter takes world angles, so under a parent yawed by 90 a world yaw of 120 is stored as a
  // local yaw of 30.
  ExpectNear(child.localEulerAngles(), {0, 30, 0}, 1e-3f);
  ExpectNear(child.eulerAngles(), {0, 120, 0}, 1e-3f);
}

}  // namespace

// World values are kept between reads. Every kind of write, anywhere up the chain, must reach
// the kept values below it: the reads after each write must give the walk's own bits.
TEST_F(TransformTest, AKeptWorldValueFollowsEveryWriteUpTheChain) {
  // A turned and scaled chain root > mid > leaf, a spare parent, and a fish under a plain root
  // (the pool), which takes the short ways of placing and turning.
  struct Tree {
    // References to objects held by the scene; the tree is built anew for each case, so no write
    // carries over into the next.
    Transform &root, &mid, &leaf, &spare, &pool, &fish;
  };
  struct Case {
    const char* name;
    std::function<void(Tree&)> write;
    // Picks the transform whose world values must differ after the write. It is null where the
    // move is meant to keep world values, and the check for a change is then skipped.
    const char* moves;  // the transform the write moves, turns or scales in the world (null: none)
  };
  const Case cases[] = {
      {"root local position", [](Tree& t) { t.root.setLocalPosition({4, -2, 1}); }, "leaf"},
      {"root local rotation", [](Tree& t) { t.root.setLocalRotation(Quaternion::Euler({0, 0, 33})); }, "leaf"},
      {"root local scale", [](Tree& t) { t.root.setLocalScale({2, 3, 1}); }, "leaf"},
      {"root Euler angles", [](Tree& t) { t.root.setLocalEulerAngles({10, 0, -40}); }, "leaf"},
      {"middle world position", [](Tree& t) { t.mid.setPosition({-7, 5, 0}); }, "leaf"},
      {"middle world rotation", [](Tree& t) { t.mid.setRotation(Quaternion::Euler({0, 0, 71})); }, "leaf"},
      {"middle position and rotation in one",
       [](Tree& t) { t.mid.setPositionAndRotation({1, 2, 0}, Quaternion::Euler({0, 0, -15})); }, "leaf"},
      {"leaf position and rotation in one",
       [](Tree& t) { t.leaf.setPositionAndRotation({9, 8, 0}, Quaternion::Euler({0, 0, 5})); }, "leaf"},
      {"middle moved to another parent, world kept", [](Tree& t) { t.mid.setParent(&t.spare, true); }, nullptr},
      {"middle moved to another parent, local kept", [](Tree& t) { t.mid.setParent(&t.spare, false); }, "leaf"},
      {"middle made a root", [](Tree& t) { t.mid.setParent(nullptr, false); }, "leaf"},
      {"middle translated", [](Tree& t) { t.mid.translate({0.5f, 0.25f, 0}); }, "leaf"},
      {"middle turned to look", [](Tree& t) { t.mid.lookAt({3, 9, 2}); }, "leaf"},
      {"fish placed and turned under the pool",
       [](Tree& t) { t.fish.setPositionAndRotation({5, 6, 0}, Quaternion::Euler({0, 0, 80})); }, "fish"},
      {"fish placed under the pool", [](Tree& t) { t.fish.setPosition({-5, 1, 0}); }, "fish"},
      {"fish turned under the pool", [](Tree& t) { t.fish.setRotation(Quaternion::Euler({0, 0, -60})); }, "fish"},
      {"pool moved", [](Tree& t) { t.pool.setLocalPosition({0, 40, 0}); }, "fish"},
  };
  for (const Case& c : cases) {
    // All six start as roots with default local values and are linked up before those values are
    // set.
    Tree t{make("root"), make("mid"), make("leaf"), make("spare"), make("pool"), make("fish")};
    t.mid.setParent(&t.root, false);
    t.leaf.setParent(&t.mid, false);
    t.fish.setParent(&t.pool, false);
    t.root.setLocalPosition({1, 1, 0});
    t.root.setLocalRotation(Quaternion::Euler({0, 0, 20}));
    t.root.setLocalScale({1.5f, 1.5f, 1.5f});
    t.spare.setLocalPosition({-3, 0, 2});
    t.spare.setLocalScale({0.5f, 2, 1});
    t.mid.setLocalPosition({2, 0, 0});
    t.leaf.setLocalPosition({0, 3, 0});
    t.leaf.setLocalRotation(Quaternion::Euler({0, 0, 45}));
    t.pool.setLocalPosition({10, 0, 0});
    // The pool only moves, so the fish is at {11, 2, 0} in the world; once the pool goes to {0,
    // 40, 0} it must read {1, 42, 0}.
    t.fish.setLocalPosition({1, 2, 0});
    Transform* all[] = {&t.root, &t.mid, &t.leaf, &t.spare, &t.pool, &t.fish};
    // Read everything first, so every transform keeps its values, then write and read again.
    for (Transform* x : all) {
      (void)x->position();
      (void)x->rotation();
      (void)x->lossyScale();
    }
    // The null test comes first, since a std::string must not be built from a null pointer. A null
    // falls back to the leaf.
    Transform& moved = c.moves && std::string(c.moves) == "fish" ? t.fish : t.leaf;
    const Vector3 movedBefore = moved.position();
    const Quaternion turnedBefore = moved.rotation();
    const Vector3 scaledBefore = moved.lossyScale();
    c.write(t);
    // All six are checked, also those the write should not touch, so that a value wrongly changed
    // elsewhere shows as well.
    for (Transform* x : all) {
      const std::string where = std::string(c.name) + ", " + x->gameObject().name;
      // The kept value is read next to one worked out afresh by walking the parents; both come
      // after the write.
      const Vector3 p = x->position(), walkedP = x->walkedPosition();
      const Quaternion q = x->rotation(), walkedQ = x->walkedRotation();
      const Vector3 s = x->lossyScale(), walkedS = x->walkedLossyScale();
      // Bits and not a tolerance: a kept value may not drift from the walk even by one rounding or
      // the sign of a zero.
      EXPECT_EQ(std::memcmp(&p, &walkedP, sizeof p), 0) << where;
      EXPECT_EQ(std::memcmp(&q, &walkedQ, sizeof q), 0) << where;
      EXPECT_EQ(std::memcmp(&s, &walkedS, sizeof s), 0) << where;
    }
    // The write changed a world value (a case that changed nothing would test nothing).
    const bool changed = moved.position() != movedBefore || !(moved.rotation() == turnedBefore) ||
                         moved.lossyScale() != scaledBefore;
    if (c.moves) {
      EXPECT_TRUE(changed) << c.name;
    }
  }
}

// Under a RectTransform the local values follow anchors, sizes and the screen, which change
// without a write to the transform: positions there are worked out at every read.
TEST_F(TransformTest, APositionUnderARectTransformFollowsItsAnchoredPosition) {
  // Starts with a plain transform, so that the child has a kept position for the change of
  // transform to make stale.
  GameObject* panel = scene.createGameObject("panel");
  Transform& child = make("child", &panel->transform());
  child.setLocalPosition({1, 0, 0});
  const Vector3 underPlain = child.position();  // kept, under the plain transform
  // The panel becomes a RectTransform: its children move to it and keep nothing from before.
  auto* rect = panel->addComponent<engine::RectTransform>();
  rect->anchoredPosition = {40, 0};
  // Matching the walk shows that the child reads through the new parent; the next line shows that
  // the old position is gone.
  EXPECT_EQ(child.position(), child.walkedPosition());
  EXPECT_NE(child.position(), underPlain);
  const Vector3 before = child.position();
  // No setter of the child or its parent is called here, so a position kept by the read above
  // would go unnoticed as stale; the two checks below would catch it.
  rect->anchoredPosition = {-25, 10};
  EXPECT_EQ(child.position(), child.walkedPosition());
  EXPECT_NE(child.position(), before);
}
