// The packaged match content: every pool template the world asks for, the level's layout and
// the main scene's controllers, loaded from the real resources folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "game/shell/MainScene.h"
#include "game/shell/ObjectPool.h"
#include "game/world/CameraCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "game/world/fish/StarRenderer.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/EfxAutoHide.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"
#include "game/world/sharks/SkinProxy.h"
#include "support/TestHost.h"

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::Transform;
using engine::Vector3;

/// The error lines about this content. The sharks take their name labels from the pool at
/// creation; those templates belong to the HUD and are checked with it.
std::vector<std::string> Errors(const engine::LogCapture& log) {
  std::vector<std::string> out;
  for (const engine::LogLine& line : log.lines()) {
    // Warnings and plain messages don't fail the content; only error lines do.
    if (line.level != engine::LogLevel::Error) continue;
    // A substring match: an error line that mentions the label's path anywhere is dropped.
    if (line.text.find(SharkProxy::nameUIPath) != std::string::npos) continue;
    if (line.text.find(AIProxy::nameUIPath) != std::string::npos) continue;
    out.push_back(line.text);
  }
  return out;
}

/// The mesh of a renderer reference, or "" when the reference or its material is missing: a
/// renderer without a material draws nothing.
std::string MeshOf(const MeshRenderer* r) { return r && r->sharedMaterial ? r->mesh : std::string(); }

/// True when `t` lies inside `root`'s tree (the root itself included).
bool Within(const Transform* t, const GameObject* root) {
  // Climbs the parent links until it meets the root or runs out of parents, so a null `t` simply
  // gives false.
  for (; t; t = t->parent()) {
    if (&t->gameObject() == root) return true;
  }
  return false;
}

// Ignores z, since the arena, the chunks and the schools are compared in the play plane only.
float Distance2D(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Builds the real main scene for each test, so the pool and the controllers are in place before
// the test body starts. Errors raised during that build are already in the log when the test
// begins, which is why the tests look at the log first.
class ContentTest : public testing::Test {
 protected:
  ContentTest() { BuildMainScene(host.scene()); }

  // Fetches an instance from the pool under its resource key. A missing one is recorded as a
  // failure without ending the test, so the caller must still check for null before using the
  // result.
  GameObject* Take(const std::string& key) {
    GameObject* go = ObjectPool::Instance->GetObj(key);
    EXPECT_NE(go, nullptr) << key;
    return go;
  }

  // Declared before the host so that it already records while the host and the scene are being
  // built, and still exists while they are torn down.
  engine::LogCapture log;
  test::TestHost host;
};

// Builds a table of pool keys with one check each, then runs them all in a single loop. An ASSERT
// inside a check returns from that lambda only, so a broken template doesn't keep the later ones
// from being tested.
TEST_F(ContentTest, EveryPoolTemplateCarriesTheComponentsAndReferencesTheWorldUses) {
  using Check = std::function<void(GameObject&)>;
  struct Case {
    std::string key;
    Check check;
  };
  std::vector<Case> cases;

  cases.push_back({"Gameplay/Gulpling", [](GameObject& go) {
                     auto* shark = go.getComponent<SharkProxy>();
                     ASSERT_NE(shark, nullptr);
                     ASSERT_NE(shark->_statictis.get(), nullptr);
                     // The reference must lead to the statistics on this very object; one that led
                     // to another shark's would pass a plain null check.
                     EXPECT_EQ(shark->_statictis.get(), go.getComponent<SharkStatistics>());
                     EXPECT_FALSE(shark->_statictis->_isAi);
                     EXPECT_NE(shark->_rig.get(), nullptr);
                     EXPECT_NE(shark->_anim.get(), nullptr);
                     EXPECT_EQ(MeshOf(shark->_renderer.get()), "shark.gulpling");
                     ASSERT_NE(shark->_namePos.get(), nullptr);
                     ASSERT_NE(shark->_bloodPos.get(), nullptr);
                     // The label needs a node of its own: on the root, its local position would be
                     // the shark's position and not an offset from it.
                     EXPECT_NE(shark->_namePos.get(), &go.transform());
                     EXPECT_GT(shark->_namePos->localPosition().y, 0) << "the label floats above the shark";
                     EXPECT_GT(shark->_bloodPos->localPosition().z, 0) << "blood shows at the mouth, ahead";
                     EXPECT_FLOAT_EQ(shark->_speed, 30);
                     EXPECT_FLOAT_EQ(shark->_speedRot, 50);
                   }});
  // The counterpart of the player's template: here the statistics must carry the AI flag, which
  // the Gulpling check wants unset. Speeds need only be positive, while the player's are pinned to
  // exact values.
  cases.push_back({"Gameplay/AI", [](GameObject& go) {
                     auto* ai = go.getComponent<AIProxy>();
                     ASSERT_NE(ai, nullptr);
                     ASSERT_NE(ai->_statictis.get(), nullptr);
                     EXPECT_EQ(ai->_statictis.get(), go.getComponent<SharkStatistics>());
                     EXPECT_TRUE(ai->_statictis->_isAi);
                     ASSERT_NE(ai->_centerTrf.get(), nullptr);
                     EXPECT_NE(ai->_centerTrf.get(), &go.transform());
                     EXPECT_GT(ai->_speed, 0);
                     EXPECT_GT(ai->_speedRot, 0);
                   }});
  for (int k = 0; k < SkinProxy::numberFashion; ++k) {
    // `k` is captured by value because the check runs after this loop has ended.
    cases.push_back({"Gameplay/Fashion" + std::to_string(k), [k](GameObject& go) {
                       EXPECT_EQ(MeshOf(go.getComponentInChildren<MeshRenderer>()), "fashion" + std::to_string(k));
                     }});
  }
  for (int k = 0; k < AIProxy::numberSkin; ++k) {
    cases.push_back({"Gameplay/Skin" + std::to_string(k), [k](GameObject& go) {
                       auto* skin = go.getComponent<SkinProxy>();
                       ASSERT_NE(skin, nullptr);
                       EXPECT_EQ(MeshOf(skin->_renderer.get()), "shark.skin" + std::to_string(k));
                       EXPECT_NE(skin->_animator.get(), nullptr);
                       ASSERT_NE(skin->_fashionPos.get(), nullptr);
                       EXPECT_NE(skin->_fashionPos.get(), &go.transform());
                     }});
  }
  // Kinds 0 to 7 are the ordinary fish, which must carry BoidStatitics; kind 8 is checked
  // separately below because it must not.
  for (int k = 0; k < 8; ++k) {
    cases.push_back({"Gameplay/Boid" + std::to_string(k), [k](GameObject& go) {
                       auto* boid = go.getComponent<Boid>();
                       ASSERT_NE(boid, nullptr);
                       EXPECT_NE(go.getComponent<BoidStatitics>(), nullptr);
                       EXPECT_EQ(MeshOf(go.getComponentInChildren<MeshRenderer>()), "fish" + std::to_string(k));
                       ASSERT_NE(boid->_starRenderer.get(), nullptr);
                       const auto& stars = boid->_starRenderer->_renderers;
                       EXPECT_GE(stars.size(), 2u);
                       for (const auto& star : stars) {
                         // `rfind("star", 0)` can match only at the start, so this is a prefix
                         // test. A null star or one without a material gives "" from MeshOf and
                         // fails here; the `if` below only keeps the null from being dereferenced.
                         EXPECT_EQ(MeshOf(star.get()).rfind("star", 0), 0u) << MeshOf(star.get());
                         if (star) {
                           EXPECT_TRUE(Within(&star->transform(), &go));
                         }
                       }
                     }});
  }
  cases.push_back({"Gameplay/Boid8", [](GameObject& go) {
                     EXPECT_NE(go.getComponent<Boid>(), nullptr);
                     EXPECT_EQ(go.getComponent<BoidStatitics>(), nullptr) << "poison fish are worth nothing";
                     EXPECT_EQ(MeshOf(go.getComponentInChildren<MeshRenderer>()), "fish8");
                   }});
  cases.push_back({"VFX/blood", [](GameObject& go) {
                     auto* hide = go.getComponent<EfxAutoHide>();
                     ASSERT_NE(hide, nullptr) << "nothing else returns blood to the pool";
                     EXPECT_GT(hide->time, 0);
                     EXPECT_NE(go.getComponentInChildren<engine::Animator>(), nullptr);
                     EXPECT_EQ(MeshOf(go.getComponentInChildren<MeshRenderer>()), "blood");
                   }});
  // The left-boundary object stands at the arena's larger x, the right one at the smaller: each
  // wall must rise outside the arena, on its own side of the object's origin.
  for (auto [key, side] : {std::pair<const char*, float>{"Gameplay/LimitLeft", 1}, {"Gameplay/LimitRight", -1}}) {
    cases.push_back({key, [side](GameObject& go) {
                       std::vector<MeshRenderer*> rocks;
                       go.getComponentsInChildren(rocks);
                       // Without this, a wall with no renderers would pass, as the loop below
                       // would have nothing to check.
                       ASSERT_FALSE(rocks.empty());
                       for (MeshRenderer* r : rocks) {
                         EXPECT_EQ(MeshOf(r), "rock");
                         // Multiplying by the side folds both walls into one test: for LimitRight
                         // a rock at x = -3 gives 3 and passes, while one at 3 gives -3 and fails.
                         EXPECT_GE(r->transform().localPosition().x * side, 0);
                         // Sharks at the edge swim in front of the rocks (they draw at order 1).
                         EXPECT_LT(r->sortingOrder, 1) << "a rock draws over the sharks";
                       }
                     }});
  }

  // Clears up scene-building errors first, so that they aren't blamed on the first template. The
  // message is evaluated only on failure, when the list has a front element.
  ASSERT_TRUE(Errors(log).empty()) << Errors(log).front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    GameObject* go = Take(c.key);
    if (!go) continue;
    EXPECT_EQ(Errors(log), std::vector<std::string>{});
    // Emptied after each load so that its errors count against this template and not the next.
    log.clear();
    c.check(*go);
  }
}

TEST_F(ContentTest, TheLevelKeepsSchoolsNearEveryPointOfTheArenaAndFloorUnderItWhereverTheMapShifts) {
  GameObject* level = Take("Level/Level1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Errors(log), std::vector<std::string>{});
  auto* proxy = level->getComponent<LevelProxy>();
  ASSERT_NE(proxy, nullptr);
  const engine::Rect limit = proxy->limit;
  ASSERT_GT(limit.width, 0);
  ASSERT_GT(limit.height, 0);
  // The player starts at (10, 10) and the AI sharks on a grid inside the rectangle.
  EXPECT_TRUE(limit.x < 10 && 10 < limit.x + limit.width && limit.y < 10 && 10 < limit.y + limit.height);
  ASSERT_NE(proxy->map.get(), nullptr);
  EXPECT_TRUE(Within(proxy->map.get(), level));

  // The limit is given relative to the level, so chunk and school positions are brought into the
  // same frame by subtracting this.
  const Vector3 origin = level->transform().position();
  std::vector<BoidsChunk*> chunks;
  level->getComponentsInChildren(chunks);
  ASSERT_FALSE(chunks.empty());
  std::vector<Vector3> chunkPos, schoolPos;
  int poisonSchools = 0;
  for (BoidsChunk* chunk : chunks) {
    SCOPED_TRACE(chunk->gameObject().name);
    chunkPos.push_back(chunk->transform().position() - origin);
    std::vector<BoidsManager*> schools;
    chunk->gameObject().getComponentsInChildren(schools);
    int ordinary = 0;
    for (BoidsManager* school : schools) {
      // The search by base type also returns poison schools, so the dynamic type tells the two
      // kinds apart. Both kinds go into schoolPos and count towards the coverage measured below.
      const bool poison = dynamic_cast<PoisionBoidsManager*>(school) != nullptr;
      poison ? ++poisonSchools : ++ordinary;
      schoolPos.push_back(school->transform().position() - origin);
      ASSERT_NE(school->target.get(), nullptr);
      ASSERT_NE(school->spawnPos.get(), nullptr);
      EXPECT_TRUE(Within(school->target.get(), &school->gameObject()));
      EXPECT_TRUE(Within(school->spawnPos.get(), &school->gameObject()));
      EXPECT_GE(school->maxSpawn, school->minSpawn + 1) << "a batch must hold at least one fish";
    }
    // The AI sharks' prey pick retries until it meets an ordinary school.
    EXPECT_GE(ordinary, 1);
  }
  EXPECT_GE(poisonSchools, 1);

  // Chunks run within 90 units of the player and schools steer within 40: wherever the player
  // swims, something must be running and steering near it.
  float worstChunk = 0, worstSchool = 0;
  // Walks the arena in steps of one unit. At each point the minimum finds the nearest chunk and
  // the nearest school, and the maximum keeps the worst such distance over the arena. With chunks
  // at x = 0 and x = 100 on one line, the point at 50 scores 50.
  for (float x = limit.x; x <= limit.x + limit.width; x += 1) {
    for (float y = limit.y; y <= limit.y + limit.height; y += 1) {
      const Vector3 p{x, y, 0};
      // Starts above any real distance, so the first candidate replaces it; with no schools at all
      // it would stay and fail the limit of 40.
      float nearChunk = 1e9f, nearSchool = 1e9f;
      for (const Vector3& c : chunkPos) nearChunk = std::min(nearChunk, Distance2D(p, c));
      for (const Vector3& s : schoolPos) nearSchool = std::min(nearSchool, Distance2D(p, s));
      worstChunk = std::max(worstChunk, nearChunk);
      worstSchool = std::max(worstSchool, nearSchool);
    }
  }
  // Strictly less, because a chunk at exactly 90 or a school at exactly 40 doesn't run.
  EXPECT_LT(worstChunk, 90);
  EXPECT_LT(worstSchool, 40);

  // The map moves to a local x in [minMapX, maxMapX] each match; at both ends its floor must
  // still run under the arena and under the camera's widest view past either edge.
  constexpr float kWidestHalfView = 26;
  constexpr float kSeafloorMeshWidth = 160;  // the "seafloor" mesh at scale 1
  std::vector<std::pair<float, float>> floor;  // spans in the map's own x
  std::vector<MeshRenderer*> renderers;
  proxy->map->gameObject().getComponentsInChildren(renderers);
  for (MeshRenderer* r : renderers) {
    if (r->mesh != "seafloor") continue;
    // The mesh is centred on its position, so it reaches half its scaled width each way: at x = 10
    // with scale 2, half is 160 and the span runs from -150 to 170.
    const float x = r->transform().localPosition().x, half = r->transform().localScale().x * kSeafloorMeshWidth / 2;
    floor.emplace_back(x - half, x + half);
  }
  ASSERT_FALSE(floor.empty());
  // Pairs sort by their left edge first, which the single pass below relies on.
  std::sort(floor.begin(), floor.end());
  // Only the two extremes are tried. The shifts between them are covered too, as long as the
  // stretches of floor needed at both ends overlap.
  for (float shift : {LevelProxy::minMapX, LevelProxy::maxMapX}) {
    SCOPED_TRACE(shift);
    float covered = limit.x - kWidestHalfView;
    for (auto [from, to] : floor) {
      // Extends the covered stretch only by a span that starts at or before its end, so a gap
      // stops it. For an arena from -50 to 50 the sweep starts at -76 and must reach 76: spans
      // -100 to 20 and 20 to 140 get to 140, but if the second began at 30 it would stop at 20.
      if (from + shift <= covered) covered = std::max(covered, to + shift);
    }
    EXPECT_GE(covered, limit.x + limit.width + kWidestHalfView) << "the floor has a gap or ends early";
  }
}

// Checks the order of the root objects first, then the references the controllers need at run
// time.
TEST_F(ContentTest, TheMainSceneHoldsTheRankingCameraAndAISharkAssetsInCreationOrder) {
  EXPECT_EQ(Errors(log), std::vector<std::string>{});
  std::vector<std::string> order;
  for (const Transform* root : host.scene().roots()) order.push_back(root->gameObject().name);
  // Gives the position in root order. An absent name gives the list's size, so a missing RankCtrl
  // or LevelCtrl fails the comparisons below instead of passing as first.
  auto at = [&](const std::string& name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  // The sharks read the ranking at creation; the level's Init handler runs before theirs.
  EXPECT_LT(at("RankCtrl"), at("SharkCtrl"));
  EXPECT_LT(at("RankCtrl"), at("AICtrl"));
  EXPECT_LT(at("LevelCtrl"), at("SharkCtrl"));
  EXPECT_LT(at("LevelCtrl"), at("AICtrl"));

  EXPECT_NE(host.scene().findObjectOfType<RankCtrl>(), nullptr);
  auto* cameras = host.scene().findObjectOfType<CameraCtrl>();
  ASSERT_NE(cameras, nullptr);
  ASSERT_FALSE(cameras->vCams.empty());
  EXPECT_NE(cameras->vCams[0].get(), nullptr);
  engine::Camera* main = cameras->_Main();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isMain);
  EXPECT_FLOAT_EQ(main->fieldOfView, 60);
  EXPECT_LT(main->transform().localPosition().z, 0) << "the camera looks along +z at the play plane";
  // The rig must sit on the main camera's own object, next to the Camera component.
  EXPECT_NE(main->gameObject().getComponent<engine::CameraRig>(), nullptr);

  auto* ai = host.scene().findObjectOfType<AICtrl>();
  ASSERT_NE(ai, nullptr);
  // These are assertions because the loop below indexes entries 0 to 5 of both lists.
  ASSERT_GE(ai->_nameColors.size(), 6u);
  ASSERT_GE(ai->_textureSharks.size(), 6u);
  // Sets drop duplicates, so a size of six at the end proves six different entries. Colours are
  // compared by r, g and b alone.
  std::set<std::tuple<float, float, float>> colours;
  std::set<const engine::Texture*> textures;
  for (size_t i = 0; i < 6; ++i) {
    colours.emplace(ai->_nameColors[i].r, ai->_nameColors[i].g, ai->_nameColors[i].b);
    EXPECT_NE(ai->_textureSharks[i], nullptr);
    textures.insert(ai->_textureSharks[i].get());
  }
  EXPECT_EQ(colours.size(), 6u);
  EXPECT_EQ(textures.size(), 6u);
  ASSERT_NE(ai->_sharkDefaultMat, nullptr);
  ASSERT_NE(ai->_sharkDieMat, nullptr);
  // Must be two separate materials, and the second must have the property that SharkProxy
  // addresses by its key.
  EXPECT_NE(ai->_sharkDefaultMat, ai->_sharkDieMat);
  EXPECT_TRUE(ai->_sharkDieMat->HasProperty(SharkProxy::dissovleKey));
}

}  // namespace
