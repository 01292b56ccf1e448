// Component singletons: found in the scene or made on demand; the first of a type wins.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/Send.h"
#include "game/shell/SingletonComponent.h"
#include "game/world/LevelCtrl.h"
#include "game/world/TimeCtrl.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "support/TestHost.h"

namespace {

// Gives the object name expected for each type under test. A type added to SingletonTypes needs a
// branch here too, otherwise "?" is compared with the real name and the tests fail.
template <class T>
std::string ClassName() {
  if constexpr (std::is_same_v<T, TimeCtrl>) return "TimeCtrl";
  if constexpr (std::is_same_v<T, LevelCtrl>) return "LevelCtrl";
  if constexpr (std::is_same_v<T, SharkCtrl>) return "SharkCtrl";
  if constexpr (std::is_same_v<T, AICtrl>) return "AICtrl";
  if constexpr (std::is_same_v<T, CoDelegator>) return "CoDelegator";
  return "?";
}

// Sums the callbacks over all kinds. The number of kinds would not do, because a kind keeps its
// entry in the table after its last callback has left.
size_t BusEntries() {
  size_t n = 0;
  for (const auto& [kind, list] : Send::Instance().broadcastTable) n += list.size();
  return n;
}

template <class T>
class SingletonComponentTest : public testing::Test {
 protected:
  test::TestHost host;
};

using SingletonTypes = testing::Types<TimeCtrl, LevelCtrl, SharkCtrl, AICtrl, CoDelegator>;
TYPED_TEST_SUITE(SingletonComponentTest, SingletonTypes);

TYPED_TEST(SingletonComponentTest, WithoutOneInstanceMakesAnObjectNamedAfterTheClass) {
  // The fixture is a template, so its members are reached through this->, and member templates of
  // dependent types need the template keyword.
  engine::Scene& scene = this->host.scene();
  ASSERT_EQ(scene.objectCount(), 0u);

  TypeParam* made = TypeParam::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().name, ClassName<TypeParam>());
  EXPECT_EQ(scene.find(ClassName<TypeParam>()), &made->gameObject());
  EXPECT_EQ(made->gameObject().template getComponent<TypeParam>(), made);
  // Unlike the object pool, a singleton made on demand does not survive a scene load.
  EXPECT_FALSE(made->gameObject().keepOnLoad());

  EXPECT_EQ(TypeParam::Instance(), made);
  EXPECT_EQ(scene.objectCount(), 1u);
}

TYPED_TEST(SingletonComponentTest, InstanceFindsTheComponentAlreadyInTheScene) {
  engine::Scene& scene = this->host.scene();
  // An object without the component, so that the lookup has to pass over it. The count of two
  // below shows that nothing was created.
  scene.createGameObject("Other");
  auto* placed = scene.createGameObject("Holder")->addComponent<TypeParam>();

  EXPECT_EQ(TypeParam::Instance(), placed);
  EXPECT_EQ(scene.objectCount(), 2u);
}

// Instance() must not hand out the destroyed component: it notices the loss and builds a new
// object under the same name.
TYPED_TEST(SingletonComponentTest, AReplacementIsMadeOnceTheInstanceObjectIsDestroyed) {
  engine::Weak<TypeParam> first = TypeParam::Instance();
  engine::Destroy(&first->gameObject());
  this->host.step();
  ASSERT_FALSE(first);

  TypeParam* second = TypeParam::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameObject().name, ClassName<TypeParam>());
  EXPECT_EQ(TypeParam::Instance(), second);
}

TYPED_TEST(SingletonComponentTest, ASecondComponentDestroysItselfAndItsObjectWithAWarning) {
  engine::Scene& scene = this->host.scene();
  engine::LogCapture log;
  engine::Weak<TypeParam> first = scene.createGameObject("First")->template addComponent<TypeParam>();
  // Taken while only the first component exists. Types that register on the bus raise this number,
  // so the check at the end compares with it and not with zero.
  const size_t entriesOfOne = BusEntries();
  engine::Weak<engine::GameObject> secondObject = scene.createGameObject("Second");
  engine::Weak<TypeParam> second = secondObject->template addComponent<TypeParam>();

  // The duplicate is gone after this step, hence the weak handles for it and its object.
  this->host.step();
  EXPECT_FALSE(second);
  EXPECT_FALSE(secondObject);
  ASSERT_TRUE(first);
  EXPECT_EQ(TypeParam::Instance(), first.get());
  EXPECT_EQ(scene.objectCount(), 1u);

  const std::string warning = "has instance destory " + ClassName<TypeParam>();
  EXPECT_TRUE(log.has(engine::LogLevel::Warning, warning));
  EXPECT_EQ(log.count("has instance destory"), 1);
  // Whatever the duplicate registered on the bus went with it.
  EXPECT_EQ(BusEntries(), entriesOfOne);
}

}  // namespace
