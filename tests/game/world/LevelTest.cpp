// The level and arena with a small level template: set-up, the proximity pass that runs only the
// fish near the player's shark, and the reset that hands everything back to the pool.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkStatistics.h"
#include "tests/game/world/WorldScene.h"

namespace {

using engine::GameObject;
using engine::Vector3;

std::string School(const char* name, const char* position) {
  return std::string(R"({"name": ")") + name + R"(", "position": )" + position +
         R"(, "components": [{"type": "BoidsManager"}], "children": [{"name": "targer"}, {"name": "spawnPos"}]})";
}

// Seen from a shark at the origin: ChunkNear is in range with one school in steering range
// and one exactly 40 away; ChunkEdge is exactly 90 away; ChunkOff is switched off.
const std::string kLevel = R"({"template": {"name": "Level1",
    "components": [{"type": "LevelProxy", "limit": [-50, -20, 100, 40], "map": {"child": "Map"}}],
    "children": [
      {"name": "Map", "position": [0, -5, 3]},
      {"name": "ChunkNear", "components": [{"type": "BoidsChunk"}], "children": [)" +
                           School("Near", "[10, 0, 0]") + ", " + School("Far", "[40, 0, 0]") + R"(]},
      {"name": "ChunkEdge", "position": [90, 0, 0], "components": [{"type": "BoidsChunk"}], "children": [)" +
                           School("Edge", "[0, 0, 0]") + R"(]},
      {"name": "ChunkOff", "active": false, "components": [{"type": "BoidsChunk"}]}
    ]}})";

class LevelTest : public testing::Test {
 protected:
  LevelTest() {
    world.folder.write("Prefab/Level/Level1.json", kLevel);
    world.folder.write("Prefab/Gameplay/LimitLeft.json", R"({"template": {"name": "Rocks", "active": false}})");
    world.folder.write("Prefab/Gameplay/LimitRight.json", R"({"template": {"name": "Rocks", "active": false}})");
    ctrl = world.host.scene().createGameObject("LevelCtrl")->addComponent<LevelCtrl>();
    world.PlaceShark({0, 0});
  }

  /// One frame of play as the root drives it.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world.host.step();
      ctrl->OnUpdate();
    }
  }

  BoidsManager* SchoolNamed(const std::string& name) const {
    for (BoidsChunk* chunk : ctrl->_LevelProxy()->_BoidsChunks) {
      for (BoidsManager* school : chunk->_BoidsManagers) {
        if (school->gameObject().name == name) return school;
      }
    }
    return nullptr;
  }

  /// Every fish the level's schools hold.
  std::vector<Boid*> AllFish(const LevelProxy& level) const {
    std::vector<Boid*> all;
    for (BoidsChunk* chunk : level._BoidsChunks) {
      for (BoidsManager* school : chunk->_BoidsManagers) all.insert(all.end(), school->boids.begin(), school->boids.end());
    }
    return all;
  }

  test::WorldScene world;
  LevelCtrl* ctrl = nullptr;
};

TEST_F(LevelTest, InitSetsUpTheLevelItsSchoolsAndTheBoundariesAndEmptiesTheRanking) {
  SharkStatistics* stale = world.host.scene().createGameObject("Old")->addComponent<SharkStatistics>();
  RankCtrl::Instance()->_Statistics.emplace_back(stale);

  ctrl->Init(EmptyArgs());
  LevelProxy* level = ctrl->_LevelProxy();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->gameObject().activeInHierarchy());
  EXPECT_TRUE(RankCtrl::Instance()->_Statistics.empty());

  std::vector<std::string> chunks;
  for (BoidsChunk* chunk : level->_BoidsChunks) chunks.push_back(chunk->gameObject().name);
  EXPECT_EQ(chunks, (std::vector<std::string>{"ChunkNear", "ChunkEdge"}));
  ASSERT_EQ(level->_BoidsChunks[0]->_BoidsManagers.size(), 2u);
  EXPECT_EQ(level->_BoidsChunks[0]->_BoidsManagers[1]->gameObject().name, "Far");
  for (const char* name : {"Near", "Far", "Edge"}) {
    BoidsManager* school = SchoolNamed(name);
    ASSERT_NE(school, nullptr) << name;
    EXPECT_GT(school->tCountSpawn, school->intervalSpawn) << name;
    EXPECT_TRUE(school->boids.empty()) << name;
  }

  // The object called left goes to the larger x, the right one to the smaller.
  GameObject* left = ctrl->_limitLeft.get();
  GameObject* right = ctrl->_limitRight.get();
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->name, "Gameplay/LimitLeft");
  EXPECT_EQ(right->name, "Gameplay/LimitRight");
  EXPECT_EQ(left->transform().position(), Vector3(50, 0, 0));
  EXPECT_EQ(right->transform().position(), Vector3(-50, 0, 0));
  EXPECT_TRUE(left->activeSelf());
  EXPECT_TRUE(right->activeSelf());
}

TEST_F(LevelTest, EachSetUpMovesTheMapSidewaysAndKeepsTheArena) {
  std::set<float> xs;
  LevelProxy* first = nullptr;
  for (int match = 0; match < 8; ++match) {
    ctrl->ResetResource(EmptyArgs());
    ctrl->Init(EmptyArgs());
    LevelProxy* level = ctrl->_LevelProxy();
    ASSERT_NE(level, nullptr);
    if (!first) first = level;
    EXPECT_EQ(level, first);  // the pool hands the same level back
    const Vector3 map = level->_Map()->localPosition();
    EXPECT_GE(map.x, LevelProxy::minMapX);
    EXPECT_LE(map.x, LevelProxy::maxMapX);
    EXPECT_EQ(map.y, -5);
    EXPECT_EQ(map.z, 3);
    EXPECT_EQ(level->_Limit(), (engine::Rect{-50, -20, 100, 40}));
    xs.insert(map.x);
  }
  EXPECT_GT(xs.size(), 4u);
}

TEST_F(LevelTest, OnlyChunksStrictlyWithin90AndSchoolsStrictlyWithin40Run) {
  ctrl->Init(EmptyArgs());
  LevelProxy* level = ctrl->_LevelProxy();
  BoidsManager* near = SchoolNamed("Near");
  BoidsManager* far = SchoolNamed("Far");
  BoidsManager* edge = SchoolNamed("Edge");

  Frame();
  EXPECT_TRUE(level->_BoidsChunks[0]->_IsActive);
  EXPECT_FALSE(level->_BoidsChunks[1]->_IsActive);
  EXPECT_EQ(level->_ActiveBoidChunks, (std::vector<BoidsChunk*>{level->_BoidsChunks[0]}));
  // The first frame of the match spawned at once in the active chunk; only Near steered (its
  // target timer runs only then); the chunk at 90 was not updated at all.
  EXPECT_GE(near->boids.size(), 3u);
  EXPECT_GE(far->boids.size(), 3u);
  EXPECT_GT(near->tCountRdTarget, 0);
  EXPECT_EQ(far->tCountRdTarget, 0);
  EXPECT_TRUE(edge->boids.empty());
  EXPECT_GT(edge->tCountSpawn, edge->intervalSpawn);

  // One unit closer to both: now everything runs.
  world.PlaceShark({1, 0});
  Frame();
  EXPECT_EQ(level->_ActiveBoidChunks, level->_BoidsChunks);
  EXPECT_GT(far->tCountRdTarget, 0);
  EXPECT_GE(edge->boids.size(), 3u);
  EXPECT_FALSE(near->IsActive);  // each frame's permission is used up by the school

  // Far away from everything: the list is rebuilt empty and no school moves.
  world.PlaceShark({-200, 0});
  const std::vector<Boid*> fish = AllFish(*level);
  std::vector<engine::Vector2> where;
  for (Boid* f : fish) where.push_back(f->position);
  Frame(200);
  EXPECT_TRUE(level->_ActiveBoidChunks.empty());
  EXPECT_EQ(AllFish(*level), fish);
  for (size_t i = 0; i < fish.size(); ++i) EXPECT_EQ(fish[i]->position, where[i]);
}

TEST_F(LevelTest, ResetGivesTheFishTheLevelAndTheBoundariesBackAndStopsTheUpdates) {
  ctrl->Init(EmptyArgs());
  Frame(3);
  LevelProxy* level = ctrl->_LevelProxy();
  const std::vector<Boid*> fish = AllFish(*level);
  ASSERT_GE(fish.size(), 6u);
  GameObject* left = ctrl->_limitLeft.get();

  ctrl->ResetResource(EmptyArgs());
  EXPECT_EQ(ctrl->_LevelProxy(), nullptr);
  for (Boid* f : fish) {
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_EQ(f->transform().parent(), &world.pool->transform());
  }
  EXPECT_FALSE(level->gameObject().activeSelf());
  EXPECT_EQ(level->transform().parent(), &world.pool->transform());
  EXPECT_FALSE(left->activeSelf());
  EXPECT_EQ(ctrl->_limitLeft.get(), left);  // kept until the next set-up

  // Nothing runs until the next set-up, and a second reset gives nothing back twice.
  Frame(200);
  EXPECT_EQ(AllFish(*level), fish);
  for (Boid* f : fish) EXPECT_FALSE(f->gameObject().activeSelf());
  ctrl->ResetResource(EmptyArgs());
  EXPECT_EQ(world.pool->objectDic.at("Gameplay/LimitLeft").canUseList.size(), 1u);
  EXPECT_EQ(world.pool->objectDic.at("Level/Level1").canUseList.size(), 1u);

  ctrl->Init(EmptyArgs());
  EXPECT_EQ(ctrl->_LevelProxy(), level);
  EXPECT_EQ(ctrl->_limitLeft.get(), left);
  EXPECT_TRUE(left->activeSelf());
  EXPECT_TRUE(AllFish(*level).empty());
}

TEST(LevelMissingTest, AMissingLevelIsReportedAndTheMatchGoesOnWithoutFish) {
  test::WorldScene world;
  LevelCtrl* ctrl = world.host.scene().createGameObject("LevelCtrl")->addComponent<LevelCtrl>();
  engine::LogCapture log;
  ctrl->Init(EmptyArgs());
  EXPECT_EQ(ctrl->_LevelProxy(), nullptr);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "No level for the match: Level/Level1"));
  ctrl->OnUpdate();
  ctrl->ResetResource(EmptyArgs());
  EXPECT_EQ(ctrl->_limitLeft.get(), nullptr);
}

}  // namespace
