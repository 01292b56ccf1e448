// Effects that give themselves back to the pool a while after each activation.
#include "game/world/sharks/EfxAutoHide.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/GameTypes.h"
#include "game/shell/ObjectPool.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace {

class EfxAutoHideTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    folder.write("Prefab/VFX/blood.json",
                 R"({"template": {"name": "blood", "active": false,
                     "components": [{"type": "EfxAutoHide", "time": 1}]}})");
    pool = host.scene().createGameObject("ObjectPool")->addComponent<ObjectPool>();
    arena = host.scene().createGameObject("Arena");
  }

  engine::GameObject* Show() {
    engine::GameObject* blood = pool->GetObj("VFX/blood");
    blood->transform().setParent(&arena->transform());
    blood->setActive(true);
    return blood;
  }

  test::TestHost host;
  test::ResourceFolder folder;
  ObjectPool* pool = nullptr;
  engine::GameObject* arena = nullptr;
};

TEST_F(EfxAutoHideTest, AnEffectGoesBackToThePoolItsTimeAfterEachActivation) {
  engine::GameObject* blood = Show();
  host.stepSeconds(0.95);
  EXPECT_TRUE(blood->activeSelf());
  host.stepSeconds(0.1);
  EXPECT_FALSE(blood->activeSelf());
  EXPECT_EQ(blood->transform().parent(), &pool->transform());

  // Free again: the pool hands the same object out, and it hides itself again.
  EXPECT_EQ(Show(), blood);
  host.stepSeconds(0.95);
  EXPECT_TRUE(blood->activeSelf());
  host.stepSeconds(0.1);
  EXPECT_FALSE(blood->activeSelf());
}

TEST_F(EfxAutoHideTest, DeactivatingAnEffectEndsItsWait) {
  engine::GameObject* blood = Show();
  host.stepSeconds(0.5);
  pool->Reclaim(blood);  // given back early by someone else
  host.stepSeconds(0.3);
  ASSERT_EQ(Show(), blood);
  // The first wait would have ended at 1.0 s; only the new one counts.
  host.stepSeconds(0.7);
  EXPECT_TRUE(blood->activeSelf());
  EXPECT_EQ(blood->transform().parent(), &arena->transform());
  host.stepSeconds(0.35);
  EXPECT_FALSE(blood->activeSelf());
  // Reclaimed once: one free entry, then a new object for the second request.
  EXPECT_EQ(pool->GetObj("VFX/blood"), blood);
  EXPECT_NE(pool->GetObj("VFX/blood"), blood);
}

}  // namespace
