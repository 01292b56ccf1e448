// The AI controller: the six sharks of a match set-up, the revive that puts them back on their
// grid, and the reset that returns everything to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/world/sharks/AICtrl.h"
#include "tests/game/world/sharks/AITestScene.h"

namespace {

using engine::GameObject;
using engine::Random;

// The tests take the AI controller through a match: Init builds the sharks, OnUpdate advances
// them, Continue puts them back on their cells and ResetResource hands them to the pool for the
// next Init. To check random set-up exactly, Replay seeds the shared generator and repeats the
// expected draws, after which the test seeds it again with this value and runs the real Init. Any
// added, dropped or reordered draw in the set-up therefore breaks the comparison, even if each
// value stays in range.
constexpr uint64_t kSeed = 20261223;

// What one shark's set-up draws, in the order it draws it.
struct SharkDraws {
  int rdPoint;
  float rdTime;
  int skin;
  int fashion;
  float reviveTime;
};

// Replays the generator as a set-up with `seed` uses it: the name indices first, then each
// shark's own draws.
void Replay(uint64_t seed, std::vector<int>& names, std::vector<SharkDraws>& sharks) {
  Random::InitState(seed);
  // A repeated index is thrown away but has still used up a draw: 5, 17, 5, 80 yields three names
  // from four draws. The loop must copy this, or all later values would shift.
  while (names.size() < 6) {
    int i = Random::Range(0, 129);
    if (std::find(names.begin(), names.end(), i) == names.end()) names.push_back(i);
  }
  for (int s = 0; s < 6; ++s) {
    SharkDraws d{};
    // The upper bound of the integer ranges is excluded, so the first automatic gain is 1 to 5,
    // the range the OnUpdate test accepts.
    d.rdPoint = Random::Range(1, 6);
    d.rdTime = Random::Range(0.7f, 1.2f);
    d.skin = Random::Range(0, 3);
    d.fashion = Random::Range(0, 7);
    d.reviveTime = Random::Range(5.0f, 8.0f);
    sharks.push_back(d);
  }
}

class AICtrlTest : public testing::Test {
 protected:
  test::AITestScene world;
  // Shortcut to the controller that the scene holds; it is declared after world because it is
  // initialised from it.
  AICtrl* ai = world.ai;
};

TEST_F(AICtrlTest, InitMakesSixSharksOnTheGridWithTheirOwnNameColourAndTexture) {
  std::vector<int> names;
  std::vector<SharkDraws> draws;
  Replay(kSeed, names, draws);
  EXPECT_EQ(std::set<int>(names.begin(), names.end()).size(), 6u);

  // Replay has moved the generator on, so it must return to the same start before the real set-up
  // draws from it.
  Random::InitState(kSeed);
  ai->Init(EmptyArgs());

  ASSERT_EQ(ai->_AIProxies.size(), 6u);
  ASSERT_EQ(world.rank->_Statistics.size(), 6u);
  // Sets of addresses expose sharing: if two sharks used one object or one skin, the final sizes
  // would be below six.
  std::set<const GameObject*> objects, skins;
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    AIProxy* shark = ai->_AIProxies[i];
    SharkStatistics* record = shark->_Statictis();
    ASSERT_NE(record, nullptr);
    objects.insert(&shark->gameObject());
    EXPECT_TRUE(shark->gameObject().activeSelf());
    EXPECT_EQ(shark->gameObject().name, AICtrl::aiPath);

    const engine::Vector3 cell = test::AITestScene::Cell(static_cast<int>(i));
    EXPECT_FLOAT_EQ(shark->transform().position().x, cell.x);
    EXPECT_FLOAT_EQ(shark->transform().position().y, cell.y);
    EXPECT_EQ(shark->transform().position().z, 0);

    EXPECT_EQ(record->_Name, AICtrl::_name[static_cast<size_t>(names[i])]);
    EXPECT_EQ(record->_Level, 1);
    EXPECT_EQ(record->_Exp, 0);
    EXPECT_EQ(record->_Point, 0);
    EXPECT_EQ(record->_NameColor, ai->_nameColors[i]);
    // 1.2 is the scale of a level 1 shark without experience; growth within the level is added on
    // top.
    EXPECT_FLOAT_EQ(shark->transform().localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(shark->transform().localScale().y, 1.2f);
    // Compares addresses, not contents: the ranking must hold the very record the shark writes to,
    // in the same order as the shark list.
    EXPECT_EQ(world.rank->_Statistics[i].get(), record);
    EXPECT_FALSE(shark->_IsDie);
    EXPECT_FALSE(shark->_IsActive);
    EXPECT_EQ(shark->rightLimit, 100);
    EXPECT_EQ(shark->leftLimit, -20);
    EXPECT_EQ(shark->topLimit, 70);
    EXPECT_EQ(shark->botLimit, 10);

    // The draws, value for value and in their order.
    EXPECT_EQ(shark->_rdPoint, draws[i].rdPoint);
    // Exact float equality is right here, since both sides come from the same generator state and
    // the same range.
    EXPECT_EQ(shark->_rdTime, draws[i].rdTime);
    EXPECT_EQ(shark->_reviveTime, draws[i].reviveTime);

    SkinProxy* skin = shark->_skinProxy.get();
    ASSERT_NE(skin, nullptr);
    skins.insert(&skin->gameObject());
    EXPECT_EQ(skin->gameObject().name, "Gameplay/Skin" + std::to_string(draws[i].skin));
    EXPECT_EQ(skin->transform().parent(), &shark->transform());
    EXPECT_TRUE(skin->gameObject().activeInHierarchy());
    EXPECT_EQ(shark->_Anim(), skin->_Anim());
    const engine::Material* body = skin->_Renderer()->currentMaterial();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->name, "living");
    EXPECT_EQ(body->mainTexture, world.textures[i]);
    EXPECT_EQ(shark->_curSkinTexture, world.textures[i]);

    GameObject* hat = skin->_fashion.get();
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->name, "Gameplay/Fashion" + std::to_string(draws[i].fashion));
    EXPECT_TRUE(hat->activeInHierarchy());

    NameAIUIProxy* label = shark->_nameAiUIProxy.get();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->gameObject().activeSelf());
  }
  EXPECT_EQ(objects.size(), 6u);
  EXPECT_EQ(skins.size(), 6u);
  // The shared living material was never written to.
  EXPECT_EQ(world.defaultMat->mainTexture, nullptr);
}

TEST_F(AICtrlTest, TooFewColoursAndTexturesAreReportedOnceAndTheRestGoWhiteAndUntextured) {
  ai->_nameColors.resize(4);
  ai->_textureSharks.resize(3);
  engine::LogCapture log;
  ai->Init(EmptyArgs());
  // The second set-up runs with the same short lists, so a warning given per Init rather than once
  // would be counted twice.
  ai->ResetResource(EmptyArgs());
  ai->Init(EmptyArgs());
  EXPECT_EQ(log.count("AICtrl needs six name colours and six textures"), 1);
  ASSERT_EQ(ai->_AIProxies.size(), 6u);
  // Index 3 is the last shark with a colour of its own and index 4 the first without. For the
  // textures the border lies between 2 and 3.
  EXPECT_EQ(ai->_AIProxies[3]->_Statictis()->_NameColor, ai->_nameColors[3]);
  EXPECT_EQ(ai->_AIProxies[4]->_Statictis()->_NameColor, engine::Color::white());
  EXPECT_EQ(ai->_AIProxies[2]->_curSkinTexture, world.textures[2]);
  EXPECT_EQ(ai->_AIProxies[3]->_curSkinTexture, nullptr);
}

TEST_F(AICtrlTest, OnUpdateActivatesAndAdvancesEverySharkInListOrder) {
  ai->OnUpdate();  // no sharks yet: nothing to do
  ai->Init(EmptyArgs());
  for (AIProxy* shark : ai->_AIProxies) shark->_rdTime = 0.01f;  // first automatic gain in this step
  ai->OnUpdate();
  for (AIProxy* shark : ai->_AIProxies) {
    // Init leaves the sharks inactive, so it is this update that switched them on.
    EXPECT_TRUE(shark->_IsActive);
    EXPECT_GE(shark->_Statictis()->_Exp, 1);
    EXPECT_LE(shark->_Statictis()->_Exp, 5);
  }
}

TEST_F(AICtrlTest, ContinuePutsEverySharkBackOnItsCellAndChangesNothingElse) {
  ai->Init(EmptyArgs());
  for (size_t i = 0; i < 6; ++i) {
    AIProxy* shark = ai->_AIProxies[i];
    // Moves each shark off its cell to a different place, so that a shark Continue forgot would
    // show up.
    shark->transform().setPosition({static_cast<float>(i) * 7, -3, 0});
    // Each shark gets a different amount, at ten points per unit of experience: shark 2 gains 3
    // and has 30 points, which must survive Continue.
    shark->IncreaseExp(static_cast<int>(i) + 1);
  }
  // One shark is dead with a revive timer partly run, to show that Continue moves it like the
  // others without reviving it or restarting its wait.
  ai->_AIProxies[2]->Die();
  ai->_AIProxies[2]->_cTimeRevive = 1.5f;
  world.host.step(5);

  ai->Continue(EmptyArgs());
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    AIProxy* shark = ai->_AIProxies[i];
    const engine::Vector3 cell = test::AITestScene::Cell(static_cast<int>(i));
    EXPECT_FLOAT_EQ(shark->transform().position().x, cell.x);
    EXPECT_FLOAT_EQ(shark->transform().position().y, cell.y);
    EXPECT_EQ(shark->_Statictis()->_Exp, static_cast<int>(i) + 1);
    EXPECT_EQ(shark->_Statictis()->_Point, 10 * (static_cast<int>(i) + 1));
    EXPECT_EQ(shark->_IsDie, i == 2);
  }
  EXPECT_EQ(ai->_AIProxies[2]->_cTimeRevive, 1.5f);
}

TEST_F(AICtrlTest, SpawnCellsFromTheTemplatePlaceTheSharksAsFractionsOfTheArena) {
  ai->Init(EmptyArgs());
  const engine::Rect limit = test::AITestScene::kLimit;
  const std::vector<engine::Vector2> cells = {{0.05f, 0.25f}, {0.95f, 0.75f}};
  for (AIProxy* shark : ai->_AIProxies) shark->spawnCells = cells;
  ai->Continue(EmptyArgs());  // the player is far away: every shark goes to its cell
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const engine::Vector2 f = cells[i % 2];  // fewer cells than sharks: they repeat
    const engine::Vector3 at = ai->_AIProxies[i]->transform().position();
    EXPECT_FLOAT_EQ(at.x, limit.x + f.x * limit.width);
    EXPECT_FLOAT_EQ(at.y, limit.y + f.y * limit.height);
  }
}

TEST_F(AICtrlTest, ARevivedPlayerFindsNoSharkPutBackWithinChasingReach) {
  ai->Init(EmptyArgs());
  const engine::Rect limit = test::AITestScene::kLimit;
  // On a cell, beside one, between two cells of a column, against the top wall, in a corner.
  const engine::Vector2 spots[] = {{test::AITestScene::Cell(0).x, test::AITestScene::Cell(0).y},
                                   {test::AITestScene::Cell(3).x + 5, test::AITestScene::Cell(3).y - 3},
                                   {test::AITestScene::Cell(4).x, (test::AITestScene::Cell(4).y + test::AITestScene::Cell(5).y) / 2},
                                   {test::AITestScene::Cell(1).x, limit.y + limit.height},
                                   {limit.x, limit.y}};
  for (const engine::Vector2 spot : spots) {
    SCOPED_TRACE(testing::Message() << "player at " << spot.x << "," << spot.y);
    world.PlacePlayer(spot);
    ai->Continue(EmptyArgs());
    int moved = 0;
    for (size_t i = 0; i < 6; ++i) {
      const engine::Vector3 at = ai->_AIProxies[i]->transform().position();
      const engine::Vector3 cell = test::AITestScene::Cell(static_cast<int>(i));
      const float fromPlayer = engine::Vector2(at.x - spot.x, at.y - spot.y).magnitude();
      EXPECT_GE(fromPlayer, ai->reviveClearance - 1e-3f) << "shark " << i;
      EXPECT_TRUE(at.x >= limit.x && at.x <= limit.x + limit.width && at.y >= limit.y && at.y <= limit.y + limit.height)
          << "shark " << i << " left the arena";
      // Sharks whose cells are far from the player go back to them as before.
      const float cellFromPlayer = engine::Vector2(cell.x - spot.x, cell.y - spot.y).magnitude();
      if (cellFromPlayer >= ai->reviveClearance) {
        EXPECT_EQ(at, cell) << "shark " << i;
      } else {
        ++moved;
      }
    }
    EXPECT_LE(moved, 2);
  }
}

TEST_F(AICtrlTest, ResetReturnsSharksSkinsAndAccessoriesAndTheNextMatchReusesThem) {
  ai->Init(EmptyArgs());
  // The objects are noted before the reset, because it empties the shark list and they could not
  // be reached through it afterwards.
  std::vector<GameObject*> sharks, skins, hats, labels;
  for (AIProxy* shark : ai->_AIProxies) {
    sharks.push_back(&shark->gameObject());
    skins.push_back(&shark->_skinProxy->gameObject());
    hats.push_back(shark->_skinProxy->_fashion.get());
    labels.push_back(&shark->_nameAiUIProxy->gameObject());
  }
  ai->_AIProxies[0]->Die();  // a death effect still running at the reset ends with the match

  ai->ResetResource(EmptyArgs());
  EXPECT_TRUE(ai->_AIProxies.empty());
  for (const auto* group : {&sharks, &skins, &hats}) {
    for (GameObject* go : *group) {
      EXPECT_FALSE(go->activeSelf()) << go->name;
      EXPECT_EQ(go->transform().parent(), &world.pool->transform()) << go->name;
    }
  }
  // Labels are only checked for being hidden: they stay with their sharks instead of going back to
  // the pool separately.
  for (GameObject* label : labels) EXPECT_FALSE(label->activeSelf());
  // Counts free objects over all keys that start with the prefix. Skins and accessories are pooled
  // under numbered names such as Gameplay/Skin0 and Gameplay/Skin2, so how many lie under one key
  // depends on the draws, while the sum is six.
  const auto freeCount = [&](const std::string& prefix) {
    size_t n = 0;
    for (const auto& [key, info] : world.pool->objectDic)
      if (key.rfind(prefix, 0) == 0) n += info.canUseList.size();
    return n;
  };
  EXPECT_EQ(freeCount("Gameplay/AI"), 6u);
  EXPECT_EQ(freeCount("Gameplay/Skin"), 6u);
  EXPECT_EQ(freeCount("Gameplay/Fashion"), 6u);

  world.host.stepSeconds(1.2);  // past the moment the dissolve would have started
  // The first shark died just before the reset; a dissolve that outlived it would swap the
  // material of a skin already lying in the pool.
  for (GameObject* skin : skins) {
    const engine::Material* body = skin->getComponent<SkinProxy>()->_Renderer()->currentMaterial();
    EXPECT_EQ(body->name, "living");
  }

  ai->Init(EmptyArgs());
  world.host.stepSeconds(0.5);  // a sinking tween left running would pull the first shark down
  ASSERT_EQ(ai->_AIProxies.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    // The pool hands the sharks out in the order of the last match. Skins and accessories are not
    // compared, since the new set-up draws their kinds again.
    EXPECT_EQ(&ai->_AIProxies[i]->gameObject(), sharks[i]);
    // A reused shark keeps its label.
    EXPECT_EQ(&ai->_AIProxies[i]->_nameAiUIProxy->gameObject(), labels[i]);
    EXPECT_FLOAT_EQ(ai->_AIProxies[i]->transform().position().y,
                    test::AITestScene::Cell(static_cast<int>(i)).y);
  }
}

}  // namespace

// The number of rivals comes from the "AISettings" configuration asset, which a folder given
// with --resources may replace: what a modder may write, and what the match makes of it.
TEST_F(AICtrlTest, TheSharkCountComesFromTheSettingsAndACountOutOfRangeFallsBackToSix) {
  struct Case {
    const char* asset;  // null: no asset at all
    size_t sharks;
    const char* logged;  // the error line, if one is due
  };
  const Case cases[] = {
      {nullptr, 6, nullptr},
      {R"({"config": "AISettings", "count": 3})", 3, nullptr},
      {R"({"config": "AISettings", "count": 24})", 24, nullptr},
      {R"({"config": "AISettings", "count": 129})", 129, nullptr},
      {R"({"config": "AISettings", "count": 0})", 0, nullptr},
      {R"({"config": "AISettings", "count": -2})", 6,
       "AISettings: count -2 is outside 0 to 129 (one name each); 6 AI sharks play"},
      {R"({"config": "AISettings", "count": 130})", 6,
       "AISettings: count 130 is outside 0 to 129 (one name each); 6 AI sharks play"},
      {R"({"config": "AISettings", "count": "many"})", 6, "AISettings.count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset ? c.asset : "no asset");
    if (c.asset) world.folder.write("AISettings.asset", c.asset);
    engine::Resources::ClearCache();
    engine::LogCapture log;
    world.rank->_Statistics.clear();
    ai->Init(EmptyArgs());
    ASSERT_EQ(ai->_AIProxies.size(), c.sharks);
    EXPECT_EQ(world.rank->_Statistics.size(), c.sharks);
    if (c.logged) {
      EXPECT_EQ(log.count(c.logged), 1);
    } else {
      EXPECT_EQ(log.count("AISettings"), 0);
    }
    // Every rival has a table entry of its own (the table holds a few names twice) and a cell of
    // its own inside the arena, and the six colours and textures come round again in turn.
    std::multiset<std::string> names;
    std::set<std::pair<float, float>> cells;
    for (size_t i = 0; i < c.sharks; ++i) {
      AIProxy* shark = ai->_AIProxies[i];
      names.insert(shark->_Statictis()->_Name);
      const engine::Vector3 at = shark->transform().position();
      cells.insert({at.x, at.y});
      constexpr engine::Rect arena = test::AITestScene::kLimit;
      EXPECT_TRUE(at.x > arena.x && at.x < arena.xMax() && at.y > arena.y && at.y < arena.yMax()) << i;
      EXPECT_EQ(shark->_Statictis()->_NameColor, ai->_nameColors[i % 6]) << i;
      EXPECT_EQ(shark->_curSkinTexture, world.textures[i % 6]) << i;
    }
    const std::multiset<std::string> table(AICtrl::_name.begin(), AICtrl::_name.end());
    for (const std::string& name : names) EXPECT_LE(names.count(name), table.count(name)) << name;
    EXPECT_EQ(cells.size(), c.sharks);
    ai->ResetResource(EmptyArgs());
  }
}
