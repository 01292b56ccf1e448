// Skins: their own textured material, the accessory, the living look after a revival, the red
// flash of a poison bite and the accessory's return to the pool.
#include <gtest/gtest.h>

#include "game/world/sharks/SkinProxy.h"
#include "tests/game/world/sharks/AITestScene.h"

namespace {

// Every test builds its own scene, so the pool that NewSkin draws from and FreeHats counts starts
// fresh each time. Skins come out of the pool undressed by the fixture: a test calls Init itself
// before it looks at the material or the accessory.
class SkinProxyTest : public testing::Test {
 protected:
  SkinProxy* NewSkin() {
    engine::GameObject* go = world.pool->GetObj("Gameplay/Skin0");
    go->setActive(true);
    return go->getComponent<SkinProxy>();
  }
  // Sums the free lists of every pool key that begins with the accessory path; rfind with position
  // 0 is a prefix test. A worn accessory is not in a free list, so the count is 0 while the only
  // one is worn and 1 once it is given back.
  size_t FreeHats() const {
    size_t n = 0;
    for (const auto& [key, info] : world.pool->objectDic)
      if (key.rfind(SkinProxy::fashionPath, 0) == 0) n += info.canUseList.size();
    return n;
  }

  test::AITestScene world;
};

TEST_F(SkinProxyTest, TwoSkinsOfOneModelKeepTheirOwnTexturesAndColours) {
  SkinProxy* a = NewSkin();
  SkinProxy* b = NewSkin();
  a->Init(world.textures[0]);
  b->Init(world.textures[1]);
  // Must hold first, or the checks below would compare one renderer with itself.
  ASSERT_NE(a->_Renderer(), b->_Renderer());
  EXPECT_EQ(a->_Renderer()->currentMaterial()->mainTexture, world.textures[0]);
  EXPECT_EQ(b->_Renderer()->currentMaterial()->mainTexture, world.textures[1]);
  EXPECT_NE(a->_Renderer()->currentMaterial(), b->_Renderer()->currentMaterial());

  // The write goes through material(), the reads through currentMaterial(). Blue on one skin may
  // reach neither the other skin nor the default material they share as a source.
  a->_Renderer()->material().setColor(engine::Color::blue());
  EXPECT_EQ(b->_Renderer()->currentMaterial()->color(), engine::Color::white());
  EXPECT_EQ(world.defaultMat->color(), engine::Color::white());
  EXPECT_EQ(world.defaultMat->mainTexture, nullptr);
}

TEST_F(SkinProxyTest, InitResetsTheLayoutAndPutsOneAccessoryOnTheAnchor) {
  SkinProxy* skin = NewSkin();
  // Every part of the transform is moved off its default first, so that the checks after Init can
  // only pass if Init really resets it.
  skin->transform().setLocalPosition({3, 4, 5});
  skin->transform().setLocalScale({2, 2, 2});
  skin->transform().setLocalEulerAngles({0, 90, 0});
  skin->Init(world.textures[0]);
  EXPECT_EQ(skin->transform().localPosition(), engine::Vector3::zero());
  EXPECT_EQ(skin->transform().localScale(), engine::Vector3::one());
  EXPECT_LT(engine::Quaternion::Angle(skin->transform().localRotation(), engine::Quaternion::identity()),
            0.01f);

  engine::GameObject* hat = skin->_fashion.get();
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->transform().parent(), skin->_fashionPos.get());
  EXPECT_EQ(hat->transform().localPosition(), engine::Vector3(0, 0.4f, 0));
  EXPECT_TRUE(hat->activeInHierarchy());

  // Dressed again without a reset, the skin still wears one accessory.
  skin->Init(world.textures[1]);
  EXPECT_EQ(skin->_fashionPos->childCount(), 1);
  // Either outcome is allowed: the same accessory is worn again and none is free, or another one
  // is worn and the first is back in the pool.
  EXPECT_EQ(FreeHats(), hat == skin->_fashion.get() ? 0u : 1u);
}

TEST_F(SkinProxyTest, ReviveRestoresTheLivingMaterialWithTheTextureAndKeepsTheAccessory) {
  SkinProxy* skin = NewSkin();
  skin->Init(world.textures[2]);
  engine::GameObject* hat = skin->_fashion.get();
  // Builds the dead look by hand, with a half-finished dissolve, so Revive has something to undo.
  skin->_Renderer()->setMaterial(world.dieMat);
  skin->_Renderer()->material().SetFloat("_DissolveValue", 0.7f);

  skin->Revive(world.textures[2]);
  const engine::Material* body = skin->_Renderer()->currentMaterial();
  EXPECT_EQ(body->name, "living");
  EXPECT_EQ(body->mainTexture, world.textures[2]);
  // The property has to be gone, not merely zero, which shows that the material was replaced.
  EXPECT_FALSE(body->HasProperty("_DissolveValue"));
  EXPECT_EQ(skin->_fashion.get(), hat);
}

TEST_F(SkinProxyTest, ThePoisonFlashTurnsRedAndEndsOnTheColourItStartedFrom) {
  SkinProxy* skin = NewSkin();
  skin->Init(world.textures[0]);
  // Grey rather than white, so a flash that ended on a fixed white would fail.
  const engine::Color grey(0.5f, 0.5f, 0.5f, 1);
  skin->_Renderer()->material().setColor(grey);

  skin->Poison();
  world.host.stepSeconds(0.075);  // the first half-cycle: red
  engine::Color mid = skin->_Renderer()->currentMaterial()->color();
  EXPECT_GT(mid.r, 0.9f);
  EXPECT_LT(mid.g, 0.1f);
  world.host.stepSeconds(0.7);
  EXPECT_EQ(skin->_Renderer()->currentMaterial()->color(), grey);
}

TEST_F(SkinProxyTest, ResetGivesTheAccessoryBackToThePool) {
  SkinProxy* skin = NewSkin();
  skin->Init(world.textures[0]);
  engine::GameObject* hat = skin->_fashion.get();
  ASSERT_EQ(FreeHats(), 0u);

  skin->ResetResouces();
  EXPECT_EQ(skin->_fashion.get(), nullptr);
  // The pointer was taken before the reset because the skin forgets it; the object lives on,
  // inactive, under the pool.
  EXPECT_FALSE(hat->activeSelf());
  EXPECT_EQ(hat->transform().parent(), &world.pool->transform());
  EXPECT_EQ(FreeHats(), 1u);
  skin->ResetResouces();  // nothing left to give back
  // A second entry for the same object would let the pool hand one accessory to two skins.
  EXPECT_EQ(FreeHats(), 1u);
}

}  // namespace
