// A renderer's own material copy, material tweens on it, and animator states.
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/MaterialTweens.h"
#include "engine/render/Meshes.h"
#include "support/TestHost.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshRenderer;

// Two renderers, a and b, start on one shared material, so a test can change a and read b and
// shared as the controls. The member order matters: the initialisers of a and b call make(), which
// uses host and shared, so both must be declared above them.
class MeshRendererTest : public testing::Test {
 protected:
  test::TestHost host;
  std::shared_ptr<Material> shared = std::make_shared<Material>();
  MeshRenderer* a = make("a");
  MeshRenderer* b = make("b");

  MeshRenderer* make(const char* name) {
    auto* r = host.scene().createGameObject(name)->addComponent<MeshRenderer>();
    r->setMaterial(shared);
    return r;
  }
};

TEST_F(MeshRendererTest, ChangingOneRendererLeavesTheSharedMaterialAndOthersAlone) {
  shared->SetFloat("_DissolveValue", 0.1f);
  // Writing through material() is what gives a its own copy, so 0.7 lands there while b and shared
  // keep 0.1.
  a->material().SetFloat("_DissolveValue", 0.7f);
  EXPECT_TRUE(a->hasOwnMaterial());
  EXPECT_FLOAT_EQ(a->currentMaterial()->GetFloat("_DissolveValue"), 0.7f);
  EXPECT_FLOAT_EQ(b->currentMaterial()->GetFloat("_DissolveValue"), 0.1f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_DissolveValue"), 0.1f);

  // A new material replaces the copy: the renderer shows the new one, unchanged.
  auto other = std::make_shared<Material>();
  other->setColor(Color::blue());
  a->setMaterial(other);
  EXPECT_FALSE(a->hasOwnMaterial());
  EXPECT_EQ(a->currentMaterial(), other.get());
  // The first write after setMaterial() has to copy again, or this green would show up in other.
  a->material().setColor(Color::green());
  EXPECT_EQ(other->color(), Color::blue());
}

// The mesh is looked up once per name: a renamed renderer (a pooled object set up as another
// kind) draws its new mesh, an unknown name draws nothing.
TEST_F(MeshRendererTest, TheDrawnMeshFollowsTheRenderersMeshName) {
  // The repeated "fish0" asks for a name already looked up; coming back to it after the unknown
  // name shows that a null result does not stick.
  const struct {
    const char* name;
    bool known;
  } steps[] = {{"fish0", true}, {"fish0", true}, {"fish3", true}, {"no such mesh", false}, {"fish0", true}};
  for (const auto& step : steps) {
    a->mesh = step.name;
    const engine::Mesh* expected = engine::Meshes::Find(step.name);
    EXPECT_EQ(a->resolvedMesh(), expected) << step.name;
    // Without this check, a Find() that returned null for every name would still match
    // resolvedMesh() above.
    EXPECT_EQ(expected != nullptr, step.known) << step.name;
  }
  b->mesh = "fish3";
  EXPECT_NE(b->resolvedMesh(), a->resolvedMesh()) << "each renderer its own";
}

TEST_F(MeshRendererTest, YoyoColourFlashEndsOnItsStartColourAndStaysOnOneRenderer) {
  // Ten legs of 0.075 s last 0.75 s, and an even number of yoyo legs ends on the start colour. At
  // 0.1 s the second leg is running; at 0.9 s the tween is over.
  engine::Tween flash = engine::MaterialTweens::ColorTo(*a, "_Color", Color::red(), 0.075f)
                            .setLoops(10, engine::LoopType::Yoyo);
  host.stepSeconds(0.1);  // mid-flash: the colour is away from white
  EXPECT_NE(a->currentMaterial()->color(), Color::white());
  EXPECT_EQ(b->currentMaterial()->color(), Color::white());
  host.stepSeconds(0.8);
  EXPECT_FALSE(flash.isActive());
  EXPECT_EQ(a->currentMaterial()->color(), Color::white());
  EXPECT_EQ(shared->color(), Color::white());
}

TEST_F(MeshRendererTest, FloatTweenReachesItsEndAndEndsWithItsObject) {
  a->material().SetFloat("_DissolveValue", 0.2f);
  engine::MaterialTweens::FloatTo(*a, "_DissolveValue", 1, 0.5f);
  host.stepSeconds(0.6);
  EXPECT_FLOAT_EQ(a->currentMaterial()->GetFloat("_DissolveValue"), 1);

  // Five seconds is far longer than the two steps below, so the tween can only have ended because
  // its object was destroyed.
  engine::Tween t = engine::MaterialTweens::FloatTo(*b, "_DissolveValue", 1, 5);
  engine::Destroy(&b->gameObject());
  host.step(2);
  EXPECT_FALSE(t.isActive());
}

TEST(AnimatorTest, PlayRestartsTheStateAndCountsPlays) {
  test::TestHost host;
  auto* anim = host.scene().createGameObject("shark")->addComponent<engine::Animator>();
  EXPECT_EQ(anim->state(), "idle");
  host.stepSeconds(0.5);
  EXPECT_GT(anim->stateTime(), 0.4f);
  anim->Play("attack");
  // A second Play of the state already playing still counts and restarts it. No step runs before
  // the checks, so stateTime() is exactly 0.
  anim->Play("attack");
  EXPECT_TRUE(anim->IsPlaying("attack"));
  EXPECT_EQ(anim->plays(), 2u);
  EXPECT_FLOAT_EQ(anim->stateTime(), 0);
}

}  // namespace
