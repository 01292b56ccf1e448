// The player's shark in a small scene made in code: the pool with test templates, a level
// rectangle, a camera, a stick and hand-made AI sharks. The HUD is absent, as it may be.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Rigidbody.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Joystick.h"
#include "game/GameTypes.h"
#include "game/data/SongCtrl.h"
#include "game/data/SoundSourceProxy.h"
#include "game/shell/ObjectPool.h"
#include "game/world/CameraCtrl.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"
#include "support/GameRun.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The template is inactive, so set-up has to switch the shark on. The component's references are
// resolved by child name, and the names here must match the children.
constexpr const char* kShark = R"({"template": {"name": "Gulpling", "active": false,
  "components": [
    {"type": "SharkStatistics", "_isAi": false},
    {"type": "Rigidbody"},
    {"type": "Animator"},
    {"type": "SharkProxy", "_statictis": {"child": ""}, "_rig": {"child": ""}, "_anim": {"child": ""},
     "_renderer": {"child": "Body"}, "_namePos": {"child": "NamePos"}, "_bloodPos": {"child": "BloodPos"}}],
  "children": [
    {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "shark.body"}]},
    {"name": "NamePos", "position": [0, 2, 0]},
    {"name": "BloodPos", "position": [1.5, 0, 0]}]}})";
constexpr const char* kLabel = R"({"template": {"name": "Name", "components": [{"type": "NameUIProxy"}]}})";
// Starts inactive, so an effect counts in ActiveBlood only after it has been switched on.
constexpr const char* kBlood =
    R"({"template": {"name": "blood", "active": false, "components": [{"type": "EfxAutoHide", "time": 1}]}})";
constexpr const char* kSoundSource = R"({"template": {"name": "SoundSource", "components": [
  {"type": "AudioSource", "loop": true}, {"type": "SoundSourceProxy", "audioSource": {"child": ""}}]}})";

// Sets nothing but the name, by which the tests recognise the material a renderer currently uses.
std::shared_ptr<const engine::Material> Mat(const std::string& name) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  return m;
}

using test::EventsOfKind;

// The constructor ends with the controller's Init, so each test starts with a live level 1 shark
// at (10, 10) in an arena of 100 by 50.
class PlayerSharkTest : public testing::Test {
 protected:
  PlayerSharkTest() {
    engine::Preferences::Open(dir.str());
    engine::Application::setPersistentDataPath(dir.str());
    RegisterGameTypes();
    // The templates have to be in place before Init below asks the pool for the shark.
    folder.write("Prefab/Gameplay/Gulpling.json", kShark);
    folder.write("Prefab/Gameplay/Name.json", kLabel);
    folder.write("Prefab/VFX/blood.json", kBlood);
    folder.write("Prefab/Gameplay/SoundSource.json", kSoundSource);

    engine::Scene& scene = host.scene();
    pool = scene.createGameObject("ObjectPool")->addComponent<ObjectPool>();
    level = scene.createGameObject("Level")->addComponent<LevelProxy>();
    level->limit = {0, 0, 100, 50};
    LevelCtrl::Instance()->_levelProxy = level;
    CameraCtrl* cameras = CameraCtrl::Instance();
    cameras->vCams.emplace_back(scene.createGameObject("VCam")->addComponent<engine::VirtualCamera>());
    cameras->_main = scene.createGameObject("MainCamera")->addComponent<engine::Camera>();
    ai = AICtrl::Instance();
    // Both materials are set before Init, since a fresh shark is expected to wear the default one
    // at once.
    ai->_sharkDefaultMat = Mat("SharkDefault");
    ai->_sharkDieMat = Mat("SharkDie");
    stick = scene.createGameObject("Stick")->addComponent<engine::Joystick>();
    rank = RankCtrl::Instance();
    sharks = SharkCtrl::Instance();

    sharks->Init(EmptyArgs());
    // Kept as a plain pointer: after ResetResource the controller's own reference is null, while
    // this one still reaches the pooled object.
    shark = sharks->_SharkProxy.get();
    // With no HUD to supply a stick, the shark gets this one by hand.
    shark->_Joysitck = stick;
  }
  ~PlayerSharkTest() override {
    // Also closes the log when a failed ASSERT leaves a test before its own Close. This body runs
    // before the members are destroyed, so the folder still exists.
    engine::EventLog::Close();
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");
  }

  SharkStatistics& stats() { return *shark->_Statistics(); }
  engine::Rigidbody& body() { return *shark->_rig.get(); }
  engine::MeshRenderer& renderer() { return *shark->_renderer.get(); }
  void Steer(Vector2 direction) { stick->SetExternalInput(direction); }

  /// An AI shark whose centre point is `offset` from the player's shark, with `points`.
  AIProxy* Rival(Vector3 offset, int points, const std::string& name = "Rival") {
    GameObject* go = host.scene().createGameObject(name);
    auto* record = go->addComponent<SharkStatistics>();
    go->addComponent<engine::Animator>();
    go->addComponent<engine::Rigidbody>();
    GameObject* center = host.scene().createGameObject("Center");
    center->transform().setParent(&go->transform());
    auto* rival = go->addComponent<AIProxy>();
    rival->_statictis = record;
    rival->_centerTrf = &center->transform();
    record->Init(name);
    // Written after Init, so whatever Init sets cannot replace the points.
    record->_Point = points;
    // Moves the centre child alone and leaves the root where it was created, so `offset` is
    // exactly the distance vector from the player's shark to the rival's centre.
    center->transform().setPosition(shark->transform().position() + offset);
    // Joining this list is what makes the rival visible to the player's checks. Tests that clear
    // the list leave the object itself in the scene.
    ai->_AIProxies.push_back(rival);
    return rival;
  }

  /// Active blood effects at the blood anchor, and loose ones left under the pool.
  int BloodAtAnchor() const { return ActiveBlood(*shark->_bloodPos.get()); }
  int LooseBlood() const { return ActiveBlood(pool->transform()); }
  // Looks at direct children whose name equals the effect's pool path. The active check matters
  // under the pool, where effects that have been given back are parented too.
  static int ActiveBlood(const engine::Transform& parent) {
    int n = 0;
    for (engine::Transform* child : parent.children()) {
      if (child->gameObject().name == SharkProxy::bloodVfxPath && child->gameObject().activeSelf()) ++n;
    }
    return n;
  }

  // Declared first and so destroyed last, after the host and everything that may use files in it.
  test::TempDir dir;
  test::TestHost host;
  test::ResourceFolder folder;
  ObjectPool* pool = nullptr;
  LevelProxy* level = nullptr;
  AICtrl* ai = nullptr;
  engine::Joystick* stick = nullptr;
  RankCtrl* rank = nullptr;
  SharkCtrl* sharks = nullptr;
  SharkProxy* shark = nullptr;
};

TEST_F(PlayerSharkTest, AFreshSharkStartsSmallAtItsPlaceFacingRight) {
  ASSERT_NE(shark, nullptr);
  EXPECT_TRUE(shark->gameObject().activeSelf());
  EXPECT_EQ(stats()._Level, 1);
  EXPECT_EQ(stats()._Exp, 0);
  EXPECT_EQ(stats()._Point, 0);
  EXPECT_EQ(stats()._Name, "You");
  EXPECT_FLOAT_EQ(shark->transform().localScale().x, 1.2f);
  EXPECT_FLOAT_EQ(shark->transform().localScale().y, 1.2f);
  // The distance runs from 15 at scale 1 to 25 at scale 2.5, so scale 1.2 gives about 16.33.
  EXPECT_NEAR(shark->CameraDistanceFor(shark->transform().localScale().x), 15 + 10 * (0.2f / 1.5f), 1e-4);
  EXPECT_EQ(shark->transform().position(), Vector3(10, 10, 0));
  EXPECT_NEAR(shark->transform().forward().x, 1, 1e-5);
  EXPECT_EQ(shark->_Anim()->state(), "idle");
  EXPECT_EQ(renderer().currentMaterial()->name, "SharkDefault");
  EXPECT_TRUE(shark->isInitLimit);
  EXPECT_EQ(shark->rightLimit, 100);
  EXPECT_EQ(shark->leftLimit, 0);
  EXPECT_EQ(shark->topLimit, 50);
  EXPECT_EQ(shark->botLimit, 0);
  EXPECT_EQ(rank->_PlayerStatistic.get(), &stats());
  ASSERT_EQ(rank->_Statistics.size(), 1u);
  EXPECT_EQ(rank->_Statistics[0].get(), &stats());

  // A played-out shark goes back to the pool and comes back fresh for the next match.
  stats()._Level = 4;
  stats()._Point = 900;
  shark->_Kill = 3;
  shark->isPoision = true;
  shark->isCanPoision = false;
  shark->transform().setPosition({70, 30, 0});
  sharks->_ReviveCount = 1;
  sharks->ResetResource(EmptyArgs());
  EXPECT_EQ(sharks->_SharkProxy.get(), nullptr);
  EXPECT_FALSE(shark->gameObject().activeSelf());
  EXPECT_EQ(shark->transform().parent(), &pool->transform());
  sharks->OnUpdate();  // nothing set up: nothing happens
  sharks->Continue(EmptyArgs());

  // The ranking is reset before the shark is set up again; the list must then hold its record
  // once, not twice.
  rank->Init();
  sharks->Init(EmptyArgs());
  // The same object comes back, so all its state has to be cleared by Init rather than by
  // construction.
  EXPECT_EQ(sharks->_SharkProxy.get(), shark);
  EXPECT_TRUE(shark->gameObject().activeSelf());
  EXPECT_EQ(stats()._Level, 1);
  EXPECT_EQ(stats()._Point, 0);
  EXPECT_EQ(shark->_Kill, 0);
  EXPECT_FALSE(shark->isPoision);
  EXPECT_TRUE(shark->isCanPoision);
  EXPECT_EQ(shark->transform().position(), Vector3(10, 10, 0));
  EXPECT_EQ(sharks->_ReviveCount, 0);
  EXPECT_EQ(rank->_Statistics.size(), 1u);
}

TEST_F(PlayerSharkTest, WithoutItsTemplateNoSharkIsSetUp) {
  // The fixture's shark is still in use, so the pool has to make a new one from the template.
  folder.write("Prefab/Gameplay/Gulpling.json", "not a template");
  // Both the pool's templates and the resource cache are emptied; otherwise the valid template
  // loaded by the fixture could still be used.
  pool->prefabDic.clear();
  engine::Resources::ClearCache();
  engine::LogCapture log;
  sharks->Init(EmptyArgs());
  EXPECT_EQ(sharks->_SharkProxy.get(), nullptr);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "No player's shark from the pool key Gameplay/Gulpling"));
  // With no shark, both calls must simply return.
  sharks->OnUpdate();
  sharks->Continue(EmptyArgs());
}

TEST_F(PlayerSharkTest, TheCameraPullsBackWithTheScaleBetweenItsTwoDistances) {
  struct Case {
    float scale, distance;
  };
  // The first and last scales lie outside the range and stick to 15 and 25. Halfway, at 1.75, the
  // distance is 15 + 10 * 0.75 / 1.5 = 20.
  for (Case c : {Case{0.8f, 15}, Case{1, 15}, Case{1.2f, 15 + 10 * 0.2f / 1.5f}, Case{1.75f, 20}, Case{2.5f, 25},
                 Case{3.4f, 25}}) {
    EXPECT_NEAR(shark->CameraDistanceFor(c.scale), c.distance, 1e-4) << c.scale;
  }
}

TEST_F(PlayerSharkTest, MovesWithTheStickAndStopsOnTheArenaEdges) {
  // 30 units a second at full stick: 0.6 per physics step. The arena is [0, 100] x [0, 50].
  struct Case {
    const char* what;
    Vector2 start, stick, end;
  };
  // From 99.9 a step would reach 100.5 and is cut to 100. From 105 a step left ends at 104.4,
  // still outside but not pulled in, so the limit acts just on movement that goes outwards.
  const Case cases[] = {
      {"free inside", {50, 25}, {1, 0}, {50.6f, 25}},
      {"onto the right edge, not beyond", {99.9f, 10}, {1, 0}, {100, 10}},
      {"onto the left edge", {0.2f, 10}, {-1, 0}, {0, 10}},
      {"onto the top edge", {50, 49.7f}, {0, 1}, {50, 50}},
      {"onto the bottom edge", {50, 0.3f}, {0, -1}, {50, 0}},
      {"outside and further out: pulled onto the edge", {105, 10}, {1, 0}, {100, 10}},
      {"outside and back in: moves freely", {105, 10}, {-1, 0}, {104.4f, 10}},
      {"outside, still: stays outside", {105, 60}, {0, 0}, {105, 60}},
  };
  for (const Case& c : cases) {
    body().MovePosition({c.start.x, c.start.y, 0});
    Steer(c.stick);
    shark->OnUpdate();
    Vector3 at = body().position();
    EXPECT_NEAR(at.x, c.end.x, 1e-4) << c.what;
    EXPECT_NEAR(at.y, c.end.y, 1e-4) << c.what;
    EXPECT_EQ(at.z, 0) << c.what;
  }

  body().MovePosition({99.9f, 10, 0});
  Steer({1, 0});
  shark->OnUpdate();
  // Compared exactly, unlike the cases above: the edge value itself is stored, and a second push
  // against it must not add any drift.
  EXPECT_EQ(body().position().x, 100) << "exactly on the edge";
  shark->OnUpdate();
  EXPECT_EQ(body().position().x, 100);
}

TEST_F(PlayerSharkTest, TurnsSmoothlyTowardsTheStick) {
  const Vector3 target{0.6f, 0.8f, 0};
  Steer({0.6f, 0.8f});
  shark->OnUpdate();
  // One step covers most of the way (1 - e^-1 of it at 50 a second), not all of it.
  const float first = Vector3::Angle(shark->transform().forward(), target);
  // The shark starts facing +x, about 53 degrees from the target. After one step some 37 percent
  // of that is left, about 19.5 degrees, well inside these bounds.
  EXPECT_GT(first, 5);
  EXPECT_LT(first, 30);
  for (int i = 0; i < 30; ++i) shark->OnUpdate();
  EXPECT_LT(Vector3::Angle(shark->transform().forward(), target), 0.5f);

  // A stick inside the dead zone turns nothing; it still moves the shark by its tiny values.
  const engine::Quaternion before = body().rotation();
  Steer({0.005f, 0.005f});
  shark->OnUpdate();
  // An exact match: the rotation must be left alone, not merely turned by very little.
  EXPECT_EQ(body().rotation(), before);
}

TEST_F(PlayerSharkTest, EatsAnAiSharkInReachWithAtLeastAsManyPoints) {
  struct Case {
    const char* what;
    Vector3 offset;
    int playerPoints, aiPoints;
    bool eaten;
    int killMargin = 0;  // from the rival's template
  };
  const Case cases[] = {
      {"a margin of 30, 30 ahead", {1, 0, 0}, 40, 10, true, 30},
      {"a margin of 30, 29 ahead", {1, 0, 0}, 39, 10, false, 30},
      {"equal points at 2.2", {2.2f, 0, 0}, 0, 0, true},
      {"equal points at 2.21", {2.21f, 0, 0}, 0, 0, false},
      {"more points, close", {0, -1, 0}, 10, 0, true},
      {"fewer points, close", {1, 0, 0}, 0, 10, false},
      {"2.0 across and 1.0 in depth is out of reach", {2.0f, 0, 1.0f}, 0, 0, false},
  };
  for (const Case& c : cases) {
    ai->_AIProxies.clear();
    shark->Init();
    stats()._Point = c.playerPoints;
    Rival(c.offset, c.aiPoints)->killMargin = c.killMargin;
    const int bloodBefore = BloodAtAnchor();
    shark->OnUpdate();
    if (c.eaten) {
      EXPECT_EQ(shark->_Kill, 1) << c.what;
      EXPECT_EQ(stats()._Level, 2) << c.what;
      EXPECT_EQ(stats()._Exp, 0) << c.what;
      EXPECT_EQ(stats()._Point, c.playerPoints + 160) << c.what;
      EXPECT_FLOAT_EQ(shark->transform().localScale().x, 1.4f) << c.what;
      EXPECT_EQ(shark->_Anim()->state(), "attack") << c.what;
      EXPECT_EQ(BloodAtAnchor(), bloodBefore + 1) << c.what;
    } else {
      EXPECT_EQ(shark->_Kill, 0) << c.what;
      EXPECT_EQ(stats()._Level, 1) << c.what;
      EXPECT_EQ(stats()._Point, c.playerPoints) << c.what;
      EXPECT_EQ(shark->_Anim()->state(), "idle") << c.what;
    }
  }
}

TEST_F(PlayerSharkTest, SeveralAiSharksInReachAreEatenLastToFirstWithTheRaisedPoints) {
  // The last one is worth eating first; its 160 points then tie with the first one.
  Rival({1, 0, 0}, 160, "First");
  Rival({0, 1, 0}, 0, "Last");
  // Its points alone would make it edible; being dead must keep it out of the count.
  AIProxy* dead = Rival({0.5f, 0, 0}, -500, "Dead");
  dead->_IsDie = true;
  // Going backwards, Dead is skipped, Last (0 against 0) raises the player to 160, and First (160
  // against 160) is then edible too. From the front, First would have been refused at 0 points,
  // leaving one kill.
  shark->CheckDieVsAi();
  EXPECT_EQ(shark->_Kill, 2);
  EXPECT_EQ(stats()._Point, 320);
  EXPECT_EQ(stats()._Level, 2);
  // The first kill's 16 completes level 1; the second's 16 stays as progress, since level 2 needs
  // 32.
  EXPECT_EQ(stats()._Exp, 16);
}

TEST_F(PlayerSharkTest, TheEventsFileRecordsKillsAndLevelUps) {
  const std::string events = dir.str() + "/events.jsonl";
  ASSERT_TRUE(engine::EventLog::Open(events));
  Rival({1, 0, 0}, 0, "Finn");
  shark->OnUpdate();
  // Level 2 needs 32 experience, so a gain of 3 stays far below the next level.
  shark->SharkIncreasePoint(3);  // no level-up: no line
  // Closed before reading, so that all lines are in the file.
  engine::EventLog::Close();

  std::vector<nlohmann::json> kills = EventsOfKind(events, "kill");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0]["eater"], "You");
  EXPECT_EQ(kills[0]["eaten"], "Finn");
  std::vector<nlohmann::json> ups = EventsOfKind(events, "levelup");
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0]["name"], "You");
  EXPECT_EQ(ups[0]["level"], 2);
  // The line carries the points after the gain that caused the level-up.
  EXPECT_EQ(ups[0]["points"], 160);
}

TEST_F(PlayerSharkTest, TheEventsFileFollowsThePositionAndFacingEveryFifthOfASecond) {
  const std::string events = dir.str() + "/events.jsonl";
  ASSERT_TRUE(engine::EventLog::Open(events));
  // Starts in the middle because 21 steps of 0.6 cover 12.6 units; from here the shark reaches
  // about (57.6, 35.1) and no edge interferes with its path.
  body().MovePosition({50, 25, 0});
  Steer({0.6f, 0.8f});
  std::vector<Vector3> after;  // where each step left the shark
  for (int i = 0; i < 21; ++i) {
    shark->OnUpdate();
    after.push_back(body().position());
  }
  engine::EventLog::Close();

  // Ten 0.02 s steps apart, from the first step on: steps 1, 11 and 21.
  std::vector<nlohmann::json> lines = EventsOfKind(events, "player");
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(lines[i]["x"].get<float>(), after[i * 10].x, 1e-4) << i;
    EXPECT_NEAR(lines[i]["y"].get<float>(), after[i * 10].y, 1e-4) << i;
  }
  EXPECT_GT(lines[2]["x"].get<float>(), lines[1]["x"].get<float>());
  EXPECT_GT(lines[2]["y"].get<float>(), lines[1]["y"].get<float>());
  // By then it has turned to where the stick points.
  EXPECT_NEAR(lines[2]["facing_x"].get<float>(), 0.6f, 0.01f);
  EXPECT_NEAR(lines[2]["facing_y"].get<float>(), 0.8f, 0.01f);
}

// The draws in the order a fish bite makes them, for a seed.
struct Draws {
  // In drawing order: the first value decides the blood at the anchor, the second the loose blood.
  float blood, loose;
};
// Reseeds the shared generator and leaves it two draws further on, so callers must seed it again
// before the bite they want to control.
Draws DrawsOf(uint64_t seed) {
  engine::Random::InitState(seed);
  float first = engine::Random::value();
  return {first, engine::Random::value()};
}
// Tries seeds from 1 upwards and returns the first that fits, so each run finds the same one.
// There is no upper bound: a condition that no pair of draws meets would loop forever. Only
// lambdas without captures convert to this pointer type.
uint64_t SeedWhere(bool (*fits)(Draws)) {
  for (uint64_t seed = 1;; ++seed) {
    if (fits(DrawsOf(seed))) return seed;
  }
}

TEST_F(PlayerSharkTest, AFishBiteLocksTheAttackForHalfASecondAndDrawsBloodInOrder) {
  GameObject* fishGo = host.scene().createGameObject("Fish");
  auto* worth = fishGo->addComponent<BoidStatitics>();
  worth->_exp = 3;
  auto* fish = fishGo->addComponent<Boid>();
  fish->statistic = worth;
  fishGo->transform().setPosition({40, 20, 0});

  // First draw misses the 0.3 blood chance, the second hits the 0.1 loose-blood chance.
  const uint64_t looseOnly = SeedWhere([](Draws d) { return d.blood > 0.3f && d.loose <= 0.1f; });
  // Seeding comes right before the bite, since the search has moved the generator and any other
  // draw in between would shift the order.
  engine::Random::InitState(looseOnly);
  shark->Attack(fish);
  EXPECT_TRUE(shark->isAttacking);
  EXPECT_EQ(shark->_Anim()->state(), "attack");
  EXPECT_EQ(BloodAtAnchor(), 0);
  // Loose blood stays parented to the pool while active, which is how it is told apart from blood
  // at the anchor.
  ASSERT_EQ(LooseBlood(), 1);
  for (engine::Transform* child : pool->transform().children()) {
    if (child->gameObject().name == SharkProxy::bloodVfxPath && child->gameObject().activeSelf()) {
      EXPECT_EQ(child->position(), Vector3(40, 20, 0));
    }
  }
  EXPECT_EQ(stats()._Exp, 3);
  // Each point of experience from a fish is worth ten points.
  EXPECT_EQ(stats()._Point, 30);

  // While locked, a bite makes only the loose-blood draw and does not restart the animation.
  const uint32_t plays = shark->_Anim()->plays();
  // This seed exposes a skipped draw. With one draw, the first value (at most 0.1) goes to the
  // loose blood and hits. If the anchor draw were still made, it would take that value, and the
  // loose one would get the second and miss.
  const uint64_t firstHits = SeedWhere([](Draws d) { return d.blood <= 0.1f && d.loose > 0.3f; });
  engine::Random::InitState(firstHits);
  shark->Attack(fish);
  EXPECT_EQ(shark->_Anim()->plays(), plays);
  EXPECT_EQ(BloodAtAnchor(), 0);
  EXPECT_EQ(LooseBlood(), 2);
  // The lock holds back the animation and the anchor blood, not the gain: this bite adds another
  // 30.
  EXPECT_EQ(stats()._Point, 60);

  // The lock runs on unscaled time: it ends with the game's clock standing still.
  engine::Time::setTimeScale(0);
  host.stepSeconds(0.45);
  EXPECT_TRUE(shark->isAttacking);
  host.stepSeconds(0.1);
  EXPECT_FALSE(shark->isAttacking);
  // The scale is global state, so it is put back before the rest of the test.
  engine::Time::setTimeScale(1);

  // Unlocked: the first draw hits the blood chance, the second misses the loose one.
  const uint64_t bloodOnly = SeedWhere([](Draws d) { return d.blood <= 0.3f && d.loose > 0.1f; });
  // Taken again here, so the check does not depend on how many earlier effects are still showing.
  const int looseBefore = LooseBlood();
  engine::Random::InitState(bloodOnly);
  shark->Attack(fish);
  EXPECT_EQ(shark->_Anim()->plays(), plays + 1);
  EXPECT_EQ(BloodAtAnchor(), 1);
  EXPECT_EQ(LooseBlood(), looseBefore);
  // Anchored blood sits exactly on the anchor, with no offset carried over from its time under the
  // pool.
  for (engine::Transform* child : shark->_bloodPos->children()) EXPECT_EQ(child->localPosition(), Vector3::zero());
}

TEST_F(PlayerSharkTest, PoisonStunsFlashesAndLeavesAShortImmunity) {
  engine::Haptics::SetEnabled(true);
  // The counter is a running total, so just the difference means anything.
  const uint64_t vibrations = engine::Haptics::count();
  shark->Poison();
  EXPECT_EQ(engine::Haptics::count(), vibrations + 1);
  EXPECT_TRUE(shark->isPoision);
  EXPECT_FALSE(shark->isCanPoision);
  EXPECT_EQ(shark->_Anim()->state(), "poision");
  // Points may go below zero, while the experience stays at 0.
  EXPECT_EQ(stats()._Point, -20);
  EXPECT_EQ(stats()._Exp, 0);

  // Stunned: no steering, but the shark still eats what it touches.
  Steer({1, 0});
  const Vector3 at = body().position();
  // The player stands at -20 points after the poison, so the rival needs no more than that to be
  // edible.
  Rival({1, 0, 0}, -100);
  shark->OnUpdate();
  EXPECT_EQ(body().position(), at);
  EXPECT_EQ(shark->_Kill, 1);
  // Leaves the later updates with nothing to eat, so the points change through poison alone.
  ai->_AIProxies.clear();

  // The flash is on this shark's own material copy, and ends on the colour it started from.
  host.stepSeconds(0.05);
  EXPECT_TRUE(renderer().hasOwnMaterial());
  // Caught early in the flash, when green has already dropped; the shared default material has to
  // stay white meanwhile.
  EXPECT_LT(renderer().currentMaterial()->color().g, 0.9f);
  EXPECT_EQ(ai->_SharkDefaultMat()->color(), engine::Color::white());
  host.stepSeconds(0.75);
  const engine::Color end = renderer().currentMaterial()->color();
  EXPECT_NEAR(end.g, 1, 1e-4);
  EXPECT_NEAR(end.b, 1, 1e-4);

  // t = 0.8: control is back.
  EXPECT_FALSE(shark->isPoision);
  shark->OnUpdate();
  // The stick has been held to the right since the stun began, so one update is enough to show
  // movement.
  EXPECT_GT(body().position().x, at.x);

  // t = 1.0: still immune.
  host.stepSeconds(0.2);
  // Remembered because the kill has changed the points; an ignored poisoning must leave this value
  // as it is.
  const int points = stats()._Point;
  shark->Poison();
  EXPECT_FALSE(shark->isPoision);
  EXPECT_EQ(stats()._Point, points);

  // t = 1.3: stunned again.
  host.stepSeconds(0.3);
  shark->Poison();
  EXPECT_TRUE(shark->isPoision);
  EXPECT_EQ(stats()._Point, points - 20);
}

TEST_F(PlayerSharkTest, TheDeathEffectTurnsSinksAndDissolvesTheShark) {
  // Starts from a tilted, turned pose, so the facing checked below has to come from the effect.
  body().setRotation(engine::Quaternion::Euler(-40, 60, 0));
  shark->DieEfx();
  host.stepSeconds(0.9);
  // At 0.9 s the material has not been swapped yet; the swap falls between this check and the one
  // at 1.1 s.
  EXPECT_EQ(renderer().currentMaterial()->name, "SharkDefault");
  host.stepSeconds(0.2);
  // t = 1.1: turned to face +x, the die material on with its dissolve starting at 0.2.
  EXPECT_NEAR(shark->transform().forward().x, 1, 1e-4);
  EXPECT_EQ(renderer().currentMaterial()->name, "SharkDie");
  const float early = renderer().currentMaterial()->GetFloat(SharkProxy::dissovleKey);
  EXPECT_GE(early, 0.2f);
  EXPECT_LT(early, 0.3f);
  EXPECT_GT(shark->transform().position().y, 0);
  host.stepSeconds(1.0);
  EXPECT_NEAR(shark->transform().position().y, 0, 1e-4);  // sank 10 from y = 10
  host.stepSeconds(4.0);
  // At about 6.1 s the dissolve has reached its end value of 1.
  EXPECT_NEAR(renderer().currentMaterial()->GetFloat(SharkProxy::dissovleKey), 1, 1e-4);
  EXPECT_EQ(ai->_SharkDieMat()->GetFloat(SharkProxy::dissovleKey), 0) << "the shared material stays untouched";
}

TEST_F(PlayerSharkTest, AReviveStopsTheDeathEffectAndKeepsTheRecord) {
  // At 0.5 s the shark is sinking in its default material; at 1.5 s it already wears the die
  // material. Each has its own running work that a revive must stop.
  for (float reviveAt : {0.5f, 1.5f}) {  // before and after the dissolve began
    // Brings the second round back to y = 10 and level 1, so both rounds check the same numbers.
    shark->Init();
    ai->_AIProxies.clear();
    Rival({1, 0, 0}, 0);
    shark->OnUpdate();
    ASSERT_EQ(shark->_Kill, 1);
    body().setRotation(engine::Quaternion::Euler(0, 0, 0));
    shark->DieEfx();
    host.stepSeconds(reviveAt);

    sharks->Continue(EmptyArgs());
    const Vector3 left = shark->transform().position();
    // Shows that sinking had begun, so the unchanged position below means it was stopped.
    EXPECT_LT(left.y, 10) << reviveAt;
    // Long enough for a movement or material swap left running to show itself.
    host.stepSeconds(3);
    EXPECT_EQ(shark->transform().position(), left) << "stays where the effect left it, " << reviveAt;
    EXPECT_EQ(renderer().currentMaterial()->name, "SharkDefault") << reviveAt;
    EXPECT_FALSE(renderer().hasOwnMaterial()) << "no dissolve left running, " << reviveAt;
    EXPECT_NEAR(shark->transform().forward().x, 1, 1e-5) << reviveAt;
    EXPECT_EQ(shark->_Anim()->state(), "idle") << reviveAt;
    // The level, points and kill from before the death survive, where Init would have cleared
    // them.
    EXPECT_EQ(stats()._Level, 2) << reviveAt;
    EXPECT_EQ(stats()._Point, 160) << reviveAt;
    EXPECT_EQ(shark->_Kill, 1) << reviveAt;
  }
}

std::shared_ptr<const engine::AudioClip> Tone(const std::string& name) {
  // Two channels of 20 seconds, so no clip ends during the 145 steps of the test and the sample
  // positions stay comparable.
  std::vector<float> pcm(static_cast<size_t>(engine::AudioClip::kFrequency) * 2 * 20, 0.1f);  // 20 s
  return std::make_shared<engine::AudioClip>(name, std::move(pcm));
}

TEST_F(PlayerSharkTest, LevelUpsFromThreeToFiveBringInTheMusicLayersInStep) {
  // The null output lets the mixer run without an audio device.
  engine::AudioMixer mixer{host.engine(), std::make_unique<engine::NullAudioOutput>()};
  SongCtrl* songs = SongCtrl::Instance();
  for (size_t i = 0; i < 5; ++i) songs->_LayerClips[i] = Tone("layer" + std::to_string(i));
  songs->Play(0, 0);  // what the match's Play does
  // Lets the base layer play on for a while; a layer that wrongly joined at its own beginning
  // would otherwise have the same position, 0.
  host.step(45);
  auto source = [&](size_t i) { return songs->_SoundProxys.at(i)->audioSource.get(); };

  struct Step {
    int gain, level, layer;
  };
  // Each gain is exactly what the current level needs, doubling from 16, so every step raises one
  // level. The layer is the level minus 2, held between 0 and 3: level 2 gives 0, level 5 gives 3,
  // and level 6 stays at 3, so the fifth clip is not reached.
  for (Step s : {Step{16, 2, 0}, Step{32, 3, 1}, Step{64, 4, 2}, Step{128, 5, 3}, Step{256, 6, 3}}) {
    shark->SharkIncreasePoint(s.gain);
    ASSERT_EQ(stats()._Level, s.level);
    EXPECT_EQ(songs->_Layer, s.layer) << "level " << s.level;
    // One source exists per layer reached so far, so a level without a new layer must not add
    // another.
    ASSERT_EQ(songs->_SoundProxys.size(), static_cast<size_t>(s.layer) + 1) << "level " << s.level;
    if (s.layer > 0) {
      EXPECT_EQ(source(static_cast<size_t>(s.layer))->clip, songs->_LayerClips[static_cast<size_t>(s.layer)]);
      EXPECT_EQ(source(static_cast<size_t>(s.layer))->timeSamples(), source(0)->timeSamples())
          << "layer " << s.layer << " joins at the song's time";
    }
    // Moves the song on, so the next layer has to join at a different position.
    host.step(20);
  }
}

}  // namespace
