// The object pool and the asset loader it builds on, against a temporary resources folder.
#include "game/shell/ObjectPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/shell/LocalAssetMgr.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

// Defined in game/shell/ShellTypes.cpp, which has no header of its own yet.
void RegisterShellTypes();

namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// Gives each test its own scene and resources folder, with one pool already in the scene. The
// templates lie under Prefab/, the folder the pool's keys are relative to: the key
// "Gameplay/Boid1" is read from Prefab/Gameplay/Boid1.json.
class ObjectPoolTest : public testing::Test {
 protected:
  void SetUp() override {
    folder.write("Prefab/Gameplay/Boid1.json",
                 R"({"template": {"name": "Boid", "children": [{"name": "Body"}, {"name": "Tail"}]}})");
    // The only template that sets "active" to false, so a test can tell whether GetObj keeps the
    // template's state or forces one of its own.
    folder.write("Prefab/Gameplay/Hidden.json", R"({"template": {"name": "Hidden", "active": false}})");
    pool = host.scene().createGameObject("ObjectPool")->addComponent<ObjectPool>();
  }

  test::TestHost host;
  test::ResourceFolder folder;
  // Not owned here: the component belongs to its object in the scene. Once a test destroys that
  // object this pointer must not be used, which is why the last pool test goes on through
  // ObjectPool::Instance.
  ObjectPool* pool = nullptr;
};

// The name has to be the whole key, folder included, because Reclaim gets only the object and
// finds the free list by its name. Renaming a pooled object would send it back to another list.
TEST_F(ObjectPoolTest, ANewObjectIsNamedAfterItsKeyAndKeepsItsTemplatesActiveState) {
  GameObject* boid = pool->GetObj("Gameplay/Boid1");
  ASSERT_NE(boid, nullptr);
  EXPECT_EQ(boid->name, "Gameplay/Boid1");
  EXPECT_EQ(boid->transform().parent(), &pool->transform());
  EXPECT_NE(boid->transform().find("Tail"), nullptr);
  EXPECT_TRUE(boid->activeSelf());

  GameObject* hidden = pool->GetObj("Gameplay/Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->name, "Gameplay/Hidden");
  EXPECT_FALSE(hidden->activeSelf());

  // The free list was empty both times: each key grew by one object.
  EXPECT_NE(boid, hidden);
  // at() throws on an absent key, so this also checks that GetObj creates the entry for a key
  // although it has nothing free to put in it.
  EXPECT_TRUE(pool->objectDic.at("Gameplay/Boid1").canUseList.empty());
}

// The free list is a queue. Each object is moved to another parent and activated first, as a
// caller would do, so that Reclaim has both changes to undo.
TEST_F(ObjectPoolTest, ReclaimedObjectsWaitInactiveUnderThePoolAndComeBackOldestFirst) {
  GameObject* arena = host.scene().createGameObject("Arena");
  GameObject* made1 = pool->GetObj("Gameplay/Boid1");
  GameObject* made2 = pool->GetObj("Gameplay/Boid1");
  for (GameObject* go : {made1, made2}) {
    go->transform().setParent(&arena->transform());
    go->setActive(true);
  }

  // Given back in the other order than they were made: the order of return is what counts.
  pool->Reclaim(made2);
  pool->Reclaim(made1);
  for (GameObject* go : {made1, made2}) {
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().parent(), &pool->transform());
  }
  EXPECT_EQ(arena->transform().childCount(), 0);

  // made2 was returned first and so comes out first, then made1. That empties the list, and the
  // third request has to build a new object.
  EXPECT_EQ(pool->GetObj("Gameplay/Boid1"), made2);
  EXPECT_EQ(pool->GetObj("Gameplay/Boid1"), made1);
  EXPECT_FALSE(made1->activeSelf());  // handed out as it was, the caller activates it
  GameObject* third = pool->GetObj("Gameplay/Boid1");
  EXPECT_NE(third, made1);
  EXPECT_NE(third, made2);
  EXPECT_EQ(third->name, "Gameplay/Boid1");
}

// Traced with indices: returning 0 to 7 gives eight free objects, and taking three leaves 3 to 7.
// Returning 0, 1 and 2 makes the queue 3 4 5 6 7 0 1 2, eight long again, and 8 goes on the end as
// the ninth. Nine takes must yield exactly that order and leave nothing free.
TEST_F(ObjectPoolTest, OrderHoldsWhenReturnsAndTakesInterleave) {
  // Takes between returns move the front of the free list on, so its storage wraps round and
  // then has to grow while wrapped.
  std::vector<GameObject*> o;
  for (int i = 0; i < 9; ++i) o.push_back(pool->GetObj("Gameplay/Boid1"));
  for (int i = 0; i < 8; ++i) pool->Reclaim(o[i]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool->GetObj("Gameplay/Boid1"), o[i]);
  for (int i = 0; i < 3; ++i) pool->Reclaim(o[i]);
  pool->Reclaim(o[8]);

  std::vector<GameObject*> taken;
  for (int i = 0; i < 9; ++i) taken.push_back(pool->GetObj("Gameplay/Boid1"));
  EXPECT_EQ(taken, (std::vector<GameObject*>{o[3], o[4], o[5], o[6], o[7], o[0], o[1], o[2], o[8]}));
  EXPECT_TRUE(pool->objectDic.at("Gameplay/Boid1").canUseList.empty());
}

// Reclaim accepts an object the pool did not make. It opens an entry for the unknown key, with the
// object's name as both key and path, and the next GetObj for that name returns the same object.
TEST_F(ObjectPoolTest, AnObjectOfAKeyNeverRequestedBecomesFreeUnderItsName) {
  GameObject* stray = host.scene().createGameObject("Gameplay/Stray");
  LogCapture log;
  pool->Reclaim(stray);
  ASSERT_EQ(pool->objectDic.count("Gameplay/Stray"), 1u);
  EXPECT_EQ(pool->objectDic.at("Gameplay/Stray").path, "Gameplay/Stray");

  // Handed out again without a template: there is none, and none is looked for.
  EXPECT_EQ(pool->GetObj("Gameplay/Stray"), stray);
  // A failed template load would have logged an error, so an empty log shows that the free list
  // was served without a load.
  EXPECT_TRUE(log.lines().empty());
}

// Three requests through both variants produce a single log line, because the failed load is
// stored as a null entry in prefabDic, which GetObj and GetObjAuto share. A template added later
// under a key that has already failed is therefore not picked up by this pool.
TEST_F(ObjectPoolTest, AMissingTemplateIsReportedOnceAndRememberedAsNull) {
  LogCapture log;
  EXPECT_EQ(pool->GetObj("Gameplay/Ghost"), nullptr);
  EXPECT_EQ(pool->GetObj("Gameplay/Ghost"), nullptr);
  EXPECT_EQ(pool->GetObjAuto("Gameplay/Ghost"), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.has(LogLevel::Error, "Failed Load_UIPrefab from Prefab/Gameplay/Ghost"));
  // The count comes first because a remembered null and an absent key mean different things: only
  // the former stops another load.
  ASSERT_EQ(pool->prefabDic.count("Gameplay/Ghost"), 1u);
  EXPECT_EQ(pool->prefabDic.at("Gameplay/Ghost"), nullptr);
}

// This variant has no Reclaim step: the active flag is the whole record of use. A caller takes an
// object by activating it and gives it back by deactivating it, and until it is activated the next
// request gets the same object again.
TEST_F(ObjectPoolTest, GetObjAutoHandsOutAnInactiveObjectOrMakesOne) {
  GameObject* first = pool->GetObjAuto("Gameplay/Boid1");
  ASSERT_NE(first, nullptr);
  // The Boid1 template is active, so the object was switched off by GetObjAuto. GetObj leaves that
  // state as the template has it.
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->transform().parent(), &pool->transform());
  EXPECT_EQ(pool->GetObjAuto("Gameplay/Boid1"), first);  // not activated: still free

  first->setActive(true);  // in use
  GameObject* second = pool->GetObjAuto("Gameplay/Boid1");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->activeSelf());

  second->setActive(true);
  first->setActive(false);  // given back
  EXPECT_EQ(pool->GetObjAuto("Gameplay/Boid1"), first);
  // Still two after four requests that found or made an object: those in use stay listed beside
  // the free ones.
  EXPECT_EQ(pool->autoDic.at("Gameplay/Boid1").size(), 2u);
  // The two variants keep separate books.
  EXPECT_EQ(pool->objectDic.count("Gameplay/Boid1"), 0u);
}

// Sprites are cached under "atlas/name", as in "Common/coin", and materials under their plain
// name. Failures are cached as well, so asking again for "gem" and "Chrome" leaves the log at two
// lines.
TEST_F(ObjectPoolTest, MaterialsAndSpritesAreLoadedOnceAndMissingOnesReportedOnce) {
  folder.write("Materials/Skin.mat", R"({"material": {"color": [0, 1, 0, 1]}})");
  folder.writePng("Atlas/Common/coin.png");
  LogCapture log;

  auto skin = pool->GetMaterial("Skin");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(pool->GetMaterial("Skin"), skin);
  auto coin = pool->GetSprite("Common", "coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(pool->GetSprite("Common", "coin"), coin);
  EXPECT_EQ(pool->spriteDic.at("Common/coin"), coin);
  EXPECT_TRUE(log.lines().empty());

  EXPECT_EQ(pool->GetSprite("Common", "gem"), nullptr);
  EXPECT_EQ(pool->GetMaterial("Chrome"), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.has(LogLevel::Error, "Load_UISprite: sprite = Atlas/Common/gem, failed!"));
  EXPECT_TRUE(log.has(LogLevel::Error, "Failed Load_Material from Materials/Chrome"));
  ASSERT_EQ(pool->spriteDic.count("Common/gem"), 1u);
  EXPECT_EQ(pool->spriteDic.at("Common/gem"), nullptr);

  EXPECT_EQ(pool->GetSprite("Common", "gem"), nullptr);
  EXPECT_EQ(pool->GetMaterial("Chrome"), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);
}

// The first pool becomes Instance and is kept across scene loads together with the objects
// parented to it. A later pool marks its own object for destruction while it is being added, and
// leaves Instance alone.
TEST_F(ObjectPoolTest, TheFirstPoolSurvivesSceneLoadsAndASecondOneLeavesAtOnce) {
  GameObject* boid = pool->GetObj("Gameplay/Boid1");
  EXPECT_EQ(ObjectPool::Instance.get(), pool);
  EXPECT_TRUE(pool->gameObject().keepOnLoad());

  LogCapture log;
  GameObject* other = host.scene().createGameObject("ObjectPool");
  other->addComponent<ObjectPool>();
  EXPECT_TRUE(other->destroying());
  EXPECT_FALSE(other->keepOnLoad());
  EXPECT_EQ(log.count("has instance destory"), 0);  // the pool's own hook, not the base's

  // Weak handles test false once their object is gone, whereas the raw pointer to the second
  // pool's object must not be touched after the step.
  engine::Weak<GameObject> gone = other;
  engine::Weak<GameObject> kept = boid;
  host.scene().unloadNonPersistent();
  host.step();
  EXPECT_FALSE(gone);
  EXPECT_TRUE(kept);  // the pool's objects go wherever the pool goes
  EXPECT_EQ(ObjectPool::Instance.get(), pool);
}

TEST_F(ObjectPoolTest, APoolNamedInATemplateBecomesTheInstance) {
  // A pool made from a template in place of the one made by hand.
  engine::Destroy(&pool->gameObject());
  host.step();
  // The old pool has to be gone before the template is instantiated, or the new one would be the
  // second pool and destroy itself.
  ASSERT_FALSE(ObjectPool::Instance);

  // The template names its component only by the string "ObjectPool", so the type has to be
  // registered under that name before the template is used.
  RegisterShellTypes();
  folder.write("Scenes/Pool.json",
               R"({"template": {"name": "Pool", "components": [{"type": "ObjectPool"}]}})");
  auto t = engine::Resources::LoadTemplate("Scenes/Pool");
  ASSERT_NE(t, nullptr);
  GameObject* go = engine::Instantiate(*t);
  ASSERT_NE(ObjectPool::Instance.get(), nullptr);
  EXPECT_EQ(&ObjectPool::Instance->gameObject(), go);
  EXPECT_TRUE(go->keepOnLoad());
}

// ---- LocalAssetMgr

class LocalAssetMgrTest : public testing::Test {
 protected:
  test::TestHost host;
  test::ResourceFolder folder;
  LocalAssetMgr& mgr = LocalAssetMgr::Instance();
};

// The smallest template the tests need: they check only whether a loader finds it, not what it
// contains.
constexpr const char* kTemplate = R"({"template": {"name": "Piece"}})";

// Each loader adds its own prefix to the name. "Main" becomes UI/UI_Main for Load_UI, while
// Load_UIPrefab looks under UI/Prefab/, Load_Prefab under Prefab/ and Load_RefData under refdata/.
TEST_F(LocalAssetMgrTest, EachLoaderReadsItsOwnFolder) {
  folder.write("refdata/Fish.txt", "id\tname\n1\tcod\n");
  folder.write("UI/UI_Main.json", kTemplate);
  folder.write("Prefab/Level/Level1.json", kTemplate);
  folder.write("UI/Prefab/WindowMask.json", kTemplate);
  folder.write("Materials/Skin.mat", R"({"material": {}})");
  folder.writePng("Atlas/Common/coin.png");
  LogCapture log;

  int calls = 0;
  std::shared_ptr<const engine::TextAsset> table;
  // The result arrives through a callback. The checks follow with no step of the host in between,
  // so the callback has to run exactly once before Load_RefData returns.
  mgr.Load_RefData("Fish", [&](std::shared_ptr<const engine::TextAsset> asset) {
    ++calls;
    table = std::move(asset);
  });
  EXPECT_EQ(calls, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->text, "id\tname\n1\tcod\n");

  EXPECT_NE(mgr.Load_UI("Main"), nullptr);
  EXPECT_NE(mgr.Load_Prefab("Level/Level1"), nullptr);
  EXPECT_NE(mgr.Load_UIPrefab("WindowMask"), nullptr);
  EXPECT_NE(mgr.Load_Material("Skin"), nullptr);
  EXPECT_NE(mgr.Load_UISprite("Common", "coin"), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

// One row of the table below: a load that must fail, and the exact error line it must log.
struct MissingCase {
  const char* label;
  std::function<bool(LocalAssetMgr&)> load;  // true when the loader returned something
  const char* line;
};

TEST_F(LocalAssetMgrTest, EachLoaderReportsAMissingOrMistypedAssetWithItsFullPath) {
  // Files of another type at some of the paths: they count as missing.
  folder.write("Prefab/Gameplay/Table.json", R"({"rows": []})");
  folder.write("Materials/Note.txt", "not a material");
  folder.write("refdata/Level.png", "not a table");
  // The same names in a neighbouring folder must not be found either.
  folder.write("UI/Prefab/Main.json", kTemplate);
  // Load_UI("Shop") must look for UI/UI_Shop and not fall back to this file, which lacks the UI_
  // prefix.
  folder.write("UI/Shop.json", kTemplate);
  folder.write("Prefab/Level/Level1.json", kTemplate);

  const MissingCase cases[] = {
      {"refdata",
       [](LocalAssetMgr& m) {
         // Starts as true so that a loader that never calls back fails the test. Only a callback
         // that receives null turns it false.
         bool got = true;
         m.Load_RefData("Level", [&](std::shared_ptr<const engine::TextAsset> a) { got = a != nullptr; });
         return got;
       },
       "Failed Load_RefData from refdata/Level"},
      {"ui", [](LocalAssetMgr& m) { return m.Load_UI("Main") != nullptr; },
       "Failed UIPrb_Local from UI/UI_Main"},
      {"ui without prefix", [](LocalAssetMgr& m) { return m.Load_UI("Shop") != nullptr; },
       "Failed UIPrb_Local from UI/UI_Shop"},
      {"prefab", [](LocalAssetMgr& m) { return m.Load_Prefab("Gameplay/Table") != nullptr; },
       "Failed Load_UIPrefab from Prefab/Gameplay/Table"},
      {"ui prefab", [](LocalAssetMgr& m) { return m.Load_UIPrefab("Level/Level1") != nullptr; },
       "Failed Load_UIPrefab from UI/Prefab/Level/Level1"},
      {"material", [](LocalAssetMgr& m) { return m.Load_Material("Note") != nullptr; },
       "Failed Load_Material from Materials/Note"},
      {"sprite", [](LocalAssetMgr& m) { return m.Load_UISprite("Shop", "gem") != nullptr; },
       "Load_UISprite: sprite = Atlas/Shop/gem, failed!"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh capture for each row, so the single line expected below belongs to this load alone.
    LogCapture log;
    EXPECT_FALSE(c.load(mgr));
    std::vector<engine::LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text, c.line);
  }
}

}  // namespace
