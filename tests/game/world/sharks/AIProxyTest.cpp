// One AI shark in a small world: engaging the player, hunting fish, eating the player, poison,
// death and revival, automatic experience and its name label.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/Quaternion.h"
#include "engine/platform/Haptics.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/support/BusProbe.h"
#include "game/world/sharks/AIProxy.h"
#include "tests/game/world/sharks/AITestScene.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Every test starts with one living shark here, well inside the arena's limits of -20 to 100 and
// 10 to 70, so that edges matter only where a test moves it there. SetPoints and PlayerAt arrange
// an encounter, and the test then calls a single part of the shark's step, such as Move or
// CheckPlayerDie, or the whole OnUpdate. Tweens and delayed effects advance only when the host is
// stepped, which lets a test run the shark's own timers and those effects separately. Logged
// events are read back from a temporary file.
constexpr Vector2 kHome{40, 40};

// Physics steps until a timer summed step by step from `from` reaches `until`.
int StepsUntil(float from, float until) {
  int steps = 0;
  // Adds step by step instead of dividing, so that float rounding builds up as in the shark's own
  // timer and the count is right to the step. If from has already reached until, the result is 0.
  for (float t = from; t < until; t += test::AITestScene::Dt()) ++steps;
  return steps;
}

class AIProxyTest : public testing::Test {
 protected:
  void SetUp() override { shark = world.OneShark(kHome); }
  // The log is global and may still have its file open in dir. This body runs before the members
  // are destroyed, so the file is closed before the directory goes.
  ~AIProxyTest() override { engine::EventLog::Close(); }

  // Sets only the points, which decide who chases and who eats; experience and level stay as they
  // are.
  void SetPoints(int ai, int player) {
    shark->_Statictis()->_Point = ai;
    world.playerRecord->_Point = player;
  }
  /// The player `d` units to the right of the shark.
  void PlayerAt(float d) {
    const Vector3 p = shark->transform().position();
    world.PlacePlayer({p.x + d, p.y});
  }
  [[nodiscard]] Vector3 Pos() const { return shark->transform().position(); }

  /// The events of one kind written so far.
  std::vector<nlohmann::json> Events(const std::string& kind) const {
    // Parses the file anew on each call, one JSON object per line. A missing file gives an empty
    // list, and a malformed line throws and fails the test.
    std::vector<nlohmann::json> out;
    std::ifstream in(eventsFile);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["kind"] == kind) out.push_back(j);
    }
    return out;
  }

  test::AITestScene world;
  AIProxy* shark = nullptr;
  test::TempDir dir;
  // Must stay below dir, since members are initialised in order of declaration and this path is
  // built from it.
  std::string eventsFile = dir.str() + "/events.jsonl";
};

TEST_F(AIProxyTest, WithinFourUnitsItChasesWithMorePointsAndFleesOtherwise) {
  struct Case {
    int aiPoints;
    float distance;
    bool engaged;
    float dx;  // the step along x
  };
  const float step = shark->_Speed() * test::AITestScene::Dt();
  const Case cases[] = {
      {60, 3.9f, true, step},   // chases
      {50, 3.9f, true, -step},  // equal points: flees
      {40, 3.9f, true, -step},  // flees
      {60, 4.0f, true, step},   // the radius itself engages
      {60, 4.05f, false, 0},    // out of reach and no fish: stands still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aiPoints << " points at " << c.distance);
    shark->transform().setPosition({kHome.x, kHome.y, 0});
    // An engaged shark keeps to a wider radius, so a flag left over from the previous case would
    // keep the 4.05 case engaged.
    shark->_isFlee = false;
    SetPoints(c.aiPoints, 50);
    PlayerAt(c.distance);
    shark->Move();
    // Despite its name the flag is set for chasing as well as fleeing; only the sign of the step
    // tells the two apart.
    EXPECT_EQ(shark->_isFlee, c.engaged);
    EXPECT_NEAR(Pos().x - kHome.x, c.dx, 1e-4f);
    EXPECT_NEAR(Pos().y, kHome.y, 1e-4f);
  }
}

TEST_F(AIProxyTest, AnEngagedSharkStaysEngagedWithinARadiusRedrawnBetweenSixAndElevenEachStep) {
  SetPoints(40, 50);
  const auto engagedAfterStepAt = [&](float d) {
    shark->_isFlee = true;
    // Move shifts the shark, so it is put back each time to keep the distance to the player
    // exactly d.
    shark->transform().setPosition({kHome.x, kHome.y, 0});
    PlayerAt(d);
    shark->Move();
    return shark->_isFlee;
  };
  // With radii spread evenly from 6 to 11, 8.5 splits them in half, so about 100 of the 200 steps
  // should fall on each side. Chance strays from that by about 7, which leaves 60 far out of its
  // reach.
  int kept = 0, broken = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(engagedAfterStepAt(5.99f)) << i;
    ASSERT_FALSE(engagedAfterStepAt(11.01f)) << i;
    (engagedAfterStepAt(8.5f) ? kept : broken) += 1;
  }
  // Half of the radii fall either side of 8.5: the radius is drawn anew at every step.
  EXPECT_GT(kept, 60);
  EXPECT_GT(broken, 60);

  // Not engaged, the radius is 4 again.
  shark->_isFlee = false;
  PlayerAt(5);
  shark->Move();
  EXPECT_FALSE(shark->_isFlee);
}

TEST_F(AIProxyTest, ItTurnsTowardsItsDirectionAtTheTurningRateAndStopsOnTheArenasEdges) {
  // Turning: a normalised interpolation by 1 - e^(-speedRot dt) towards the direction.
  SetPoints(60, 50);
  shark->transform().setEulerAngles(AIProxy::rightDir);
  world.PlacePlayer({kHome.x + 2, kHome.y + 2});
  // Taken before Move, because the expected rotation is interpolated from the old facing.
  const engine::Quaternion before = shark->transform().rotation();
  shark->Move();
  const Vector3 u = Vector3{2, 2, 0}.normalized();
  const engine::Quaternion want =
      engine::Quaternion::Lerp(before, engine::Quaternion::LookRotation(u, Vector3::up()),
                               1 - std::exp(-shark->_speedRot * test::AITestScene::Dt()));
  EXPECT_LT(engine::Quaternion::Angle(shark->transform().rotation(), want), 0.01f);

  // A step that would reach an edge ends on it, exactly.
  struct Edge {
    // Each start is 0.1 short of an edge, with the player 3 units further on. From x = 99.9 the
    // player is at 102.9, yet the shark must end on exactly 100.
    Vector2 from, toPlayer, want;
  };
  const Edge edges[] = {
      {{99.9f, 40}, {3, 0}, {100, 40}},
      {{-19.9f, 40}, {-3, 0}, {-20, 40}},
      {{40, 69.9f}, {0, 3}, {40, 70}},
      {{40, 10.1f}, {0, -3}, {40, 10}},
  };
  for (const Edge& e : edges) {
    shark->transform().setPosition({e.from.x, e.from.y, 0});
    world.PlacePlayer({e.from.x + e.toPlayer.x, e.from.y + e.toPlayer.y});
    shark->Move();
    EXPECT_EQ(Pos().x, e.want.x) << e.from.x << "," << e.from.y;
    EXPECT_EQ(Pos().y, e.want.y) << e.from.x << "," << e.from.y;
  }
}

TEST_F(AIProxyTest, ItEatsThePlayerWithinOneAndAHalfUnitsWithAtLeastAsManyPoints) {
  struct Case {
    int aiPoints;
    float distance;
    bool eats;
    int killMargin = 0;  // from the template: points needed beyond the player's
  };
  const Case cases[] = {{60, 1.5f, true},  {50, 1.5f, true},      {60, 1.51f, false},    {49, 1.0f, false},
                        {80, 1.0f, true, 30}, {79, 1.0f, false, 30}, {50, 1.0f, false, 30}};
  test::BusProbe lose("lose");
  lose.listen(SendType::Lose);
  engine::Haptics::SetEnabled(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aiPoints << " points at " << c.distance << ", margin " << c.killMargin);
    shark->killMargin = c.killMargin;
    world.ai->_AIKillPlayer.reset();
    world.ai->_playerEaten = false;
    world.playerAnim->Play("idle");
    shark->_Anim()->Play("idle");
    lose.heard = 0;
    SetPoints(c.aiPoints, 50);
    shark->transform().setEulerAngles({0, -90, 0});  // facing away, towards -x
    PlayerAt(c.distance);
    const uint64_t vibrations = engine::Haptics::count();

    shark->CheckPlayerDie();
    EXPECT_EQ(lose.heard, c.eats ? 1 : 0);
    EXPECT_EQ(world.ai->_AIKillPlayer.get(), c.eats ? shark : nullptr);
    EXPECT_EQ(engine::Haptics::count() - vibrations, c.eats ? 1u : 0u);
    EXPECT_EQ(world.playerAnim->state(), c.eats ? "die" : "idle");
    EXPECT_EQ(shark->_Anim()->state(), c.eats ? "attack" : "idle");
    // An eating shark turns to face the player.
    EXPECT_EQ(Vector3::Angle(shark->transform().forward(), Vector3::right()) < 0.1f, c.eats);
  }
  lose.stop(SendType::Lose);
}

TEST_F(AIProxyTest, TwoSharksInReachInOneStepEatThePlayerOnceAndTheKillIsLogged) {
  ASSERT_TRUE(engine::EventLog::Open(eventsFile));
  test::BusProbe lose("lose");
  lose.listen(SendType::Lose);
  AIProxy* second = world.ai->_AIProxies[1];
  second->_IsDie = false;
  for (AIProxy* ai : {shark, second}) {
    ai->_Statictis()->_Point = 60;
    ai->transform().setPosition({kHome.x, kHome.y, 0});
  }
  world.playerRecord->_Point = 50;
  PlayerAt(1);

  world.ai->OnUpdate();
  EXPECT_EQ(lose.heard, 1);
  EXPECT_EQ(world.ai->_AIKillPlayer.get(), shark);
  const auto kills = Events("kill");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0]["eater"], shark->_Statictis()->_Name);
  EXPECT_EQ(kills[0]["eaten"], "You");
  // Names may repeat among the sharks; slots tell them apart: the player is 0, the AI 1 to 6.
  EXPECT_EQ(kills[0]["eaten_slot"], 0);
  EXPECT_GE(kills[0]["eater_slot"].get<int>(), 1);
  EXPECT_EQ(kills[0]["eater_slot"], shark->_Statictis()->slot);
  lose.stop(SendType::Lose);
}

TEST_F(AIProxyTest, ItHuntsAnOrdinaryFishAndEatsItWithinTwoUnits) {
  // Each entry in the braces is one school, true for poison and false for ordinary, followed by
  // the number of fish in each: here a single ordinary fish ten units to the right.
  world.AddChunk({false}, 1, {kHome.x + 10, kHome.y});
  Boid* fish = world.level->_ActiveBoidChunks[0]->_BoidsManagers[0]->boids[0];

  // Without a target the shark picks one and already swims towards it in the same step, unlike the
  // case of a dead target further down.
  shark->Move();
  ASSERT_EQ(shark->_boidTarget, fish);
  EXPECT_NEAR(Pos().x - kHome.x, shark->_Speed() * test::AITestScene::Dt(), 1e-4f);

  // Exactly two units away is not yet a bite.
  fish->transform().setPosition(Pos() + Vector3{2, 0, 0});
  shark->CheckTargetDie();
  EXPECT_FALSE(fish->isDie);

  fish->transform().setPosition(Pos() + Vector3{1.99f, 0, 0});
  shark->CheckTargetDie();
  EXPECT_TRUE(fish->isDie);
  EXPECT_EQ(shark->_Statictis()->_Exp, 3);
  EXPECT_EQ(shark->_Statictis()->_Point, 30);
  EXPECT_TRUE(shark->_isAttacking);
  EXPECT_EQ(shark->_Anim()->state(), "attack");
  // The eaten fish stays the target until the next Move notices that it is dead.
  EXPECT_EQ(shark->_boidTarget, fish);

  // A dead target: a new pick and no move in that step.
  const Vector3 at = Pos();
  shark->Move();
  EXPECT_EQ(Pos(), at);

  // The attack flag is cleared by a delayed effect, so the host must run for it to fall.
  world.host.stepSeconds(0.55);
  EXPECT_FALSE(shark->_isAttacking);
}

TEST_F(AIProxyTest, TheFishPickSkipsPoisonSchoolsAndEndsWhereThereIsNoOrdinaryFish) {
  // Nothing to pick from.
  shark->RandomSmallFishPos();
  EXPECT_EQ(shark->_boidTarget, nullptr);
  BoidsChunk* poisonOnly = world.AddChunk({true, true, true}, 2, {60, 40});
  // The pick is random, so one miss would prove little; twenty tries make a wrongly chosen poison
  // fish likely to show.
  for (int i = 0; i < 20; ++i) shark->RandomSmallFishPos();
  EXPECT_EQ(shark->_boidTarget, nullptr);

  // One ordinary school among poison ones is the only one picked, and every one of its fish.
  world.level->_ActiveBoidChunks.clear();
  BoidsChunk* mixed = world.AddChunk({true, false, true}, 3, {60, 40});
  std::set<Boid*> picked;
  for (int i = 0; i < 60; ++i) {
    // Cleared before each pick, so that a fish left from the previous round cannot pass for a new
    // choice.
    shark->_boidTarget = nullptr;
    shark->RandomSmallFishPos();
    ASSERT_NE(shark->_boidTarget, nullptr);
    EXPECT_EQ(shark->_boidTarget->own, mixed->_BoidsManagers[1]);
    picked.insert(shark->_boidTarget);
  }
  EXPECT_EQ(picked.size(), 3u);

  // An ordinary school without fish, or a chunk without schools, leaves no target.
  world.level->_ActiveBoidChunks = {poisonOnly};
  // Three kinds of dead end now lie in the active list: a chunk with only poison schools, one
  // whose ordinary school is empty, and one without schools.
  mixed->_BoidsManagers[1]->boids.clear();
  world.level->_ActiveBoidChunks.push_back(mixed);
  world.level->_ActiveBoidChunks.push_back(world.AddChunk({}, 0, {0, 0}));
  for (int i = 0; i < 20; ++i) {
    shark->_boidTarget = nullptr;
    shark->RandomSmallFishPos();
    EXPECT_EQ(shark->_boidTarget, nullptr);
  }
}

TEST_F(AIProxyTest, PoisonCostsTwentyPointsStunsForThreeQuartersOfASecondAndImmunisesUntilOneAndAQuarter) {
  shark->_Statictis()->_Exp = 1;
  shark->_Statictis()->_Point = 10;
  SetPoints(10, 50);
  shark->Poison();
  EXPECT_EQ(shark->_Statictis()->_Exp, 0);  // not below zero
  // Points have no floor, unlike experience: 10 - 20 gives -10.
  EXPECT_EQ(shark->_Statictis()->_Point, -10);
  EXPECT_EQ(shark->_Anim()->state(), "poision");
  EXPECT_TRUE(shark->_isPoison);

  // Stunned: neither turns nor moves, even with the player in reach.
  PlayerAt(3);
  const engine::Quaternion facing = shark->transform().rotation();
  // The stun wears off through host time, while the shark moves only when the test calls Move.
  world.host.stepSeconds(0.5);
  shark->Move();
  EXPECT_EQ(Pos(), Vector3(kHome.x, kHome.y, 0));
  EXPECT_EQ(shark->transform().rotation(), facing);
  // The skin flashes red meanwhile.
  EXPECT_LT(shark->_skinProxy->_Renderer()->currentMaterial()->color().g, 0.99f);

  // Now 0.5 + 0.27 = 0.77 s have passed, just beyond the stun of 0.75 s.
  world.host.stepSeconds(0.27);  // 0.77 s
  EXPECT_FALSE(shark->_isPoison);
  EXPECT_EQ(shark->_skinProxy->_Renderer()->currentMaterial()->color(), engine::Color::white());
  shark->Move();
  // With -10 points against 50 and the player three units away, the freed shark flees, so its
  // position must change.
  EXPECT_NE(Pos(), Vector3(kHome.x, kHome.y, 0));

  world.host.stepSeconds(0.25);  // 1.02 s: still immune
  shark->Poison();
  EXPECT_EQ(shark->_Statictis()->_Point, -10);
  // The total is now 0.5 + 0.27 + 0.25 + 0.28 = 1.3 s, past the immunity of 1.25 s, so poison
  // takes another twenty points, from -10 to -30.
  world.host.stepSeconds(0.28);  // 1.3 s
  shark->Poison();
  EXPECT_EQ(shark->_Statictis()->_Point, -30);
  EXPECT_TRUE(shark->_isPoison);
}

TEST_F(AIProxyTest, AnEatenSharkSinksDissolvesAndComesBackWhereItLiesWithItsRecord) {
  shark->IncreaseExp(7);
  // Puts the next automatic gain out of reach, so the experience of 7 can be compared after the
  // revival.
  shark->_rdTime = 1e9f;
  SkinProxy* skin = shark->_skinProxy.get();
  engine::GameObject* hat = skin->_fashion.get();
  // Counts the whole wait from zero, because the revive timer starts with the death.
  const int reviveSteps = StepsUntil(0, shark->_reviveTime);

  shark->Die();
  EXPECT_TRUE(shark->_IsDie);
  EXPECT_EQ(shark->_Anim()->state(), "die");
  // The animation state would read "die" either way; only the play counter shows that a second Die
  // does not start it again.
  const uint32_t diePlays = shark->_Anim()->plays();
  shark->Die();  // already dead
  EXPECT_EQ(shark->_Anim()->plays(), diePlays);

  world.host.stepSeconds(1.1);
  const engine::Material* body = skin->_Renderer()->currentMaterial();
  EXPECT_EQ(body->name, "dissolve");
  EXPECT_GE(body->GetFloat(AIProxy::dissovleKey), 0.2f);
  EXPECT_EQ(world.dieMat->GetFloat(AIProxy::dissovleKey), 0);  // the shared material is untouched
  world.host.stepSeconds(3.1);
  EXPECT_FLOAT_EQ(skin->_Renderer()->currentMaterial()->GetFloat(AIProxy::dissovleKey), 1);
  // The shark sinks ten units straight down, from y = 40 to 30, and it is there, not at its old
  // height, that it revives.
  EXPECT_NEAR(Pos().y, kHome.y - 10, 1e-4f);
  EXPECT_NEAR(Pos().x, kHome.x, 1e-4f);
  EXPECT_LT(Vector3::Angle(shark->transform().forward(), Vector3::right()), 0.1f);

  // Dead: the player, poison and fish pass by; it neither moves nor gains.
  SetPoints(70, 50);
  PlayerAt(1);
  test::BusProbe lose("lose");
  lose.listen(SendType::Lose);
  const Vector3 lying = Pos();
  // Calls OnUpdate without stepping the host, so only the revive timer moves on. One call fewer
  // than needed keeps the shark dead, and the single call below tips it over.
  for (int i = 1; i < reviveSteps; ++i) shark->OnUpdate();
  shark->Poison();
  EXPECT_TRUE(shark->_IsDie);
  EXPECT_EQ(Pos(), lying);
  EXPECT_EQ(lose.heard, 0);
  EXPECT_EQ(shark->_Statictis()->_Point, 70);

  shark->OnUpdate();
  EXPECT_FALSE(shark->_IsDie);
  EXPECT_EQ(shark->_Anim()->state(), "idle");
  // The renderer has a different material after the revival, so the pointer fetched earlier must
  // not be used again.
  body = skin->_Renderer()->currentMaterial();
  EXPECT_EQ(body->name, "living");
  EXPECT_EQ(body->mainTexture, world.textures[0]);
  EXPECT_EQ(skin->_fashion.get(), hat);
  EXPECT_TRUE(hat->activeInHierarchy());
  EXPECT_EQ(shark->_Statictis()->_Exp, 7);
  EXPECT_EQ(shark->_Statictis()->_Level, 1);
  EXPECT_EQ(Pos(), lying);
  lose.stop(SendType::Lose);
}

TEST_F(AIProxyTest, ExperienceComesByItselfAndLevelUpsAreLogged) {
  ASSERT_TRUE(engine::EventLog::Open(eventsFile));
  shark->_IsActive = false;  // only the clock part of the step
  const int firstGain = shark->_rdPoint;
  // Calculated from the timer's present value, because the timer need not stand at zero after the
  // set-up.
  const int stepsToGain = StepsUntil(shark->_cTimeExp, shark->_rdTime);
  for (int i = 1; i < stepsToGain; ++i) shark->OnUpdate();
  EXPECT_EQ(shark->_Statictis()->_Exp, 0);
  shark->OnUpdate();
  EXPECT_EQ(shark->_Statictis()->_Exp, firstGain);
  EXPECT_EQ(shark->_cTimeExp, 0);
  // The next gain is drawn from narrower limits than the first: 2 to 4 instead of 1 to 5, after a
  // wait of 1 to 2 seconds.
  EXPECT_GE(shark->_rdPoint, 2);
  EXPECT_LT(shark->_rdPoint, 5);
  EXPECT_GE(shark->_rdTime, 1.0f);
  EXPECT_LE(shark->_rdTime, 2.0f);
  // Level 1 spans 16 experience, over which the scale grows by 0.2. A first gain of 4 gives p =
  // 0.25 and a scale of 1.25.
  const float p = static_cast<float>(firstGain) / 16;
  EXPECT_FLOAT_EQ(shark->transform().localScale().x, 1.2f + 0.2f * p);

  // One short of the level's end: 15 + 4 passes 16 and raises the shark to level 2 at scale 1.4,
  // and the points become 150 + 40 = 190.
  shark->_Statictis()->_Exp = 15;
  shark->_Statictis()->_Point = 150;
  shark->IncreaseExp(4);
  EXPECT_FLOAT_EQ(shark->transform().localScale().x, 1.4f);
  const auto ups = Events("levelup");
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0]["name"], shark->_Statictis()->_Name);
  EXPECT_EQ(ups[0]["level"], 2);
  EXPECT_EQ(ups[0]["points"], 190);
}

TEST_F(AIProxyTest, TheAutomaticGainFollowsItsTemplatesAmountsAndTimes) {
  // Every half second exactly 7 experience, from a template that says so.
  shark->gainExp = {7, 8};
  shark->gainEvery = {0.5f, 0.5f};
  shark->_IsActive = false;  // only the clock part of the step
  shark->_rdTime = 0;        // the first gain comes at once
  shark->OnUpdate();
  const int afterFirst = shark->_Statictis()->_Point;
  for (int i = 0; i < 75; ++i) shark->OnUpdate();  // 1.5 s of steps: three more gains
  EXPECT_EQ(shark->_Statictis()->_Point - afterFirst, 3 * 7 * 10);  // ten points an experience
  EXPECT_EQ(shark->_rdPoint, 7);
  EXPECT_FLOAT_EQ(shark->_rdTime, 0.5f);
}

TEST_F(AIProxyTest, TheLabelShowsWhileThePlayerIsBetweenSevenAndAHalfAndFiftyUnitsAway) {
  NameAIUIProxy* label = shark->_nameAiUIProxy.get();
  ASSERT_NE(label, nullptr);
  struct Case {
    float distance;
    bool shown;
  };
  // Both limits are excluded, so 7.5 and 50 themselves hide the label. The order matters too: the
  // label must appear, stay, and then disappear again on the same shark.
  for (Case c : {Case{7.5f, false}, Case{7.6f, true}, Case{49.9f, true}, Case{50, false}, Case{3, false}}) {
    PlayerAt(c.distance);
    shark->ShowNameAI();
    EXPECT_EQ(label->gameObject().activeSelf(), c.shown) << c.distance;
  }
}

}  // namespace
