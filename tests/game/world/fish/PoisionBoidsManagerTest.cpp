// A poison swarm: its spawning around the spawn point, its bound, and fish that stay put when
// a shark touches them.
#include "game/world/fish/PoisionBoidsManager.h"

#include <gtest/gtest.h>

#include <set>

#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "tests/game/world/WorldScene.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// GoogleTest builds a new fixture for each test, so sharks and schools never carry over between
// tests. Within one test they share the world: several swarms made in a loop live side by side.
class PoisionBoidsManagerTest : public testing::Test {
 protected:
  // Moves the spawn point from (30, 10) to (32, 12) before Init. The two are about 2.83 apart, so
  // fish gathered around the first point would fail a distance check made from the second.
  PoisionBoidsManager* MakeSwarm() {
    PoisionBoidsManager* swarm = world.MakeSchool<PoisionBoidsManager>({30, 10, 0});
    swarm->spawnPos->setPosition({32, 12, 0});
    swarm->Init();
    return swarm;
  }

  // Sets IsActive again after each world step, so OnUpdate sees the requested value whatever the
  // step left there. With steering off, a swarm can fill up while its fish are not moved.
  void Run(BoidsManager* school, int frames, bool steering) {
    for (int i = 0; i < frames; ++i) {
      world.host.step();
      school->IsActive = steering;
      school->OnUpdate();
    }
  }

  test::WorldScene world;
};

TEST_F(PoisionBoidsManagerTest, ASwarmSpawnedPastTheArenasEdgeIsHiddenFromItsFirstFrameAndBitesNobody) {
  // Poison fish as packaged: their body is what hiding switches off.
  world.folder.write("Prefab/Gameplay/Boid8.json",
                     R"({"template": {"name": "Fish", "components": [{"type": "Boid", "_starRenderer": {"child": "body"}}],
                         "children": [{"name": "body", "components": [{"type": "StarRenderer"}]}]}})");
  LevelProxy* level = world.host.scene().createGameObject("Level")->addComponent<LevelProxy>();
  // The rectangle spans x from -100 to 100 and y from -50 to 20, so a fish scattered less than 2
  // units around (110, 0) is still outside.
  level->limit = {-100, -50, 200, 70};
  LevelCtrl::Instance()->_levelProxy = level;
  PoisionBoidsManager* swarm = world.MakeSchool<PoisionBoidsManager>({110, 0, 0});
  swarm->spawnPos->setPosition({110, 0, 0});  // 10 units past the right edge
  swarm->Init();
  world.PlaceShark({110, 0});  // a shark out there would be bitten by a drawn fish
  swarm->Spawn();
  ASSERT_FALSE(swarm->boids.empty());
  for (const Boid* fish : swarm->boids) EXPECT_FALSE(fish->IsShown()) << "hidden as it is spawned, before any step";
  Run(swarm, 1, true);
  EXPECT_FALSE(world.shark->isPoision) << "a hidden poison fish bites nobody";
}

// Batches of 3 and 4 are added while the total is below 10: 3+3+4 stops at 10, while 3+3+3 takes
// one more batch and ends on 12 or 13.
TEST_F(PoisionBoidsManagerTest, TheSwarmFillsUpToTenToThirteenAroundItsSpawnPointAndStops) {
  world.PlaceShark({200, 200});
  std::set<size_t> sizes;
  // One swarm yields a single total, so several are filled to see the totals differ.
  for (int match = 0; match < 8; ++match) {
    PoisionBoidsManager* swarm = MakeSwarm();
    Run(swarm, 60 * 20, false);
    const size_t full = swarm->boids.size();
    ASSERT_GE(full, 10u);
    ASSERT_LE(full, 13u);
    sizes.insert(full);
    for (Boid* fish : swarm->boids) {
      EXPECT_EQ(fish->gameObject().name, "Gameplay/Boid8");
      // Steering was off, so positions still show the spawn scatter; the small margin absorbs
      // float rounding.
      EXPECT_LE(Vector2::Distance(fish->position, {32, 12}), 10.0f / 6 + 1e-5f);
    }
    // Another 600 frames must add nothing to a full swarm.
    Run(swarm, 60 * 10, false);
    EXPECT_EQ(swarm->boids.size(), full);
  }
  EXPECT_GT(sizes.size(), 1u);  // batches of 3 and 4 end on different totals
}

TEST_F(PoisionBoidsManagerTest, APoisonFishTouchedBySharksStaysInItsSwarm) {
  PoisionBoidsManager* swarm = MakeSwarm();
  Run(swarm, 1, false);
  ASSERT_FALSE(swarm->boids.empty());
  const std::vector<Boid*> before = swarm->boids;
  world.PlaceShark(before.front()->position);
  world.AddAI(before.back()->position);
  world.AddAI(before.back()->position);

  Run(swarm, 120, true);
  // Spawning may continue during these frames, so the list can grow; the earlier fish must still
  // lead it in the same order.
  EXPECT_GE(swarm->boids.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), swarm->boids.begin()));
  for (Boid* fish : swarm->boids) {
    EXPECT_FALSE(fish->isDie);
    EXPECT_TRUE(fish->gameObject().activeSelf());
    EXPECT_FALSE(fish->isFlee);  // poison fish neither flee nor die
  }
}

TEST_F(PoisionBoidsManagerTest, APoisonFishBitesEverySharkWithinReach) {
  PoisionBoidsManager* swarm = MakeSwarm();
  Boid* fish = world.TakeFish(swarm, {0, 0});
  // Squared distances of 1.96, 1.96 and 2 are bitten, while 1.42 gives 2.0164 and is not, which
  // pins the reach closely from both sides.
  AIProxy* inReach[] = {world.AddAI({1.4f, 0}), world.AddAI({0, -1.4f}), world.AddAI({1, 1})};
  AIProxy* outOfReach = world.AddAI({1.42f, 0});

  world.PlaceShark({-1.42f, 0});
  fish->BiteShark(world.shark->transform());
  EXPECT_FALSE(world.shark->isPoision);
  world.PlaceShark({-1, -1});
  fish->BiteShark(world.shark->transform());
  EXPECT_TRUE(world.shark->isPoision);

  // Read from the sharks' transforms, and from their positions read once for a school's step.
  std::vector<engine::Vector2> positions;
  for (AIProxy* ai : AICtrl::Instance()->_AIProxies) positions.push_back(ai->transform().position().xy());
  for (bool stepPositions : {false, true}) {
    // Clears the first pass's poison, which would otherwise let the second pass succeed without a
    // bite.
    for (AIProxy* ai : AICtrl::Instance()->_AIProxies) ai->_isPoison = false, ai->_isCanPoison = true;
    if (stepPositions) {
      fish->BiteAI(positions);
    } else {
      fish->BiteAI();
    }
    for (AIProxy* ai : inReach) EXPECT_TRUE(ai->_isPoison) << stepPositions;
    EXPECT_FALSE(outOfReach->_isPoison) << stepPositions;
    EXPECT_FALSE(fish->isDie);
  }
}

}  // namespace
