// A fish's decorations: one variant shows, picked anew each time the fish is set up.
#include "game/world/fish/StarRenderer.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/render/MeshRenderer.h"
#include "game/world/fish/Boid.h"
#include "tests/game/world/WorldScene.h"

namespace {

// Three child objects stand in as variants of one fish, and repeated Init calls on that fish make
// the renderer choose among them. After each call the active children are counted, and their
// indices are gathered to show that the choice varies.
TEST(StarRendererTest, EachSetUpOfAFishShowsExactlyOneVariantChosenAtRandom) {
  test::WorldScene world;
  BoidsManager* school = world.MakeSchool({0, 0, 0});
  Boid* fish = world.TakeFish(school, {30, 30});
  StarRenderer* star = fish->gameObject().addComponent<StarRenderer>();
  for (const char* name : {"Star", "Stripe", "Spot"}) {
    engine::GameObject* variant = world.host.scene().createGameObject(name);
    variant->transform().setParent(&fish->transform(), false);
    star->_renderers.emplace_back(variant->addComponent<engine::MeshRenderer>());
  }
  fish->_starRenderer = star;

  std::set<int> shown;
  // With three equally likely variants, one given variant stays unseen in 60 rounds with a chance
  // of (2/3)^60, about 3 in 100 billion, so the final check does not fail by bad luck.
  for (int i = 0; i < 60; ++i) {
    fish->Init(school);
    int visible = 0;
    for (size_t k = 0; k < star->_renderers.size(); ++k) {
      if (star->_renderers[k]->gameObject().activeSelf()) {
        ++visible;
        shown.insert(static_cast<int>(k));
      }
    }
    ASSERT_EQ(visible, 1);
  }
  EXPECT_EQ(shown, (std::set<int>{0, 1, 2}));
}

}  // namespace
