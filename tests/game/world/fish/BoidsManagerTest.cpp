// One school of fish in a small world: spawning just outside the view, the steering step and its
// limits, and fish eaten by the sharks.
#include "game/world/fish/BoidsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/fish/StarRenderer.h"
#include "game/world/sharks/AIProxy.h"
#include "tests/game/world/WorldScene.h"

namespace {

using engine::Vector2;
using engine::Vector3;

float AngleDeg(Vector2 a, Vector2 b) { return Vector3::Angle(Vector3(a), Vector3(b)); }

class BoidsManagerTest : public testing::Test {
 protected:
  /// A school whose fish are all drawn at `pos` (a spawn box of no size).
  BoidsManager* PointSchool(Vector2 pos) {
    BoidsManager* school = world.MakeSchool(Vector3(pos));
    school->widthSpawn = 0;
    school->heightSpawn = 0;
    school->Init();
    school->shark = &world.shark->transform();  // OnUpdate looks it up; Spawn alone does not
    return school;
  }

  /// A level whose arena runs from -100 to 100 in x and -50 to 20 in y, the shark at (0, 5).
  void ArenaWithTopAt20() {
    LevelProxy* level = world.host.scene().createGameObject("Level")->addComponent<LevelProxy>();
    level->limit = {-100, -50, 200, 70};
    LevelCtrl::Instance()->_levelProxy = level;
    world.PlaceShark({0, 5});
  }

  /// Runs the school's own per-frame update `frames` times, one engine frame each.
  void Run(BoidsManager* school, int frames, bool steering) {
    for (int i = 0; i < frames; ++i) {
      world.host.step();
      school->IsActive = steering;
      school->OnUpdate();
    }
  }

  test::WorldScene world;
};

TEST_F(BoidsManagerTest, TheFirstUpdateOfAMatchSpawnsABatchOfSetUpFish) {
  BoidsManager* school = world.MakeSchool({60, 40, 0});
  school->Init();
  EXPECT_GT(school->tCountSpawn, school->intervalSpawn);
  EXPECT_GE(school->rdTimeTarget, 0.0f);
  EXPECT_LE(school->rdTimeTarget, 2.0f);

  Run(school, 1, false);
  ASSERT_GE(school->boids.size(), 3u);
  ASSERT_LE(school->boids.size(), 4u);
  EXPECT_EQ(school->tCountSpawn, 0);
  for (Boid* fish : school->boids) {
    EXPECT_TRUE(fish->gameObject().activeInHierarchy());
    EXPECT_EQ(fish->own, school);
    EXPECT_FALSE(fish->isDie);
    EXPECT_EQ(fish->transform().position(), Vector3(fish->position));
    // The size class sets scale and experience together.
    const int exp = fish->statistic->_EXP();
    ASSERT_GE(exp, 1);
    ASSERT_LE(exp, 4);
    EXPECT_EQ(fish->transform().localScale(), Vector3::one() * Boid::size[exp - 1]);
  }

  // The next batch waits for the spawn interval of 2 s.
  Run(school, 110, false);
  EXPECT_LE(school->boids.size(), 4u);
  Run(school, 20, false);
  EXPECT_GE(school->boids.size(), 6u);
}

TEST_F(BoidsManagerTest, ABatchIsSpawnedOnlyBelowTheBoundAndHasThreeOrFourFish) {
  BoidsManager* school = PointSchool({60, 40});
  std::set<size_t> after;
  for (int round = 0; round < 40; ++round) {
    for (size_t held : {10u, 9u}) {
      school->boids.clear();
      for (size_t i = 0; i < held; ++i) school->boids.push_back(world.TakeFish(school, {60, 40}));
      school->Spawn();
      if (held == 10) {
        ASSERT_EQ(school->boids.size(), 10u);
      } else {
        after.insert(school->boids.size());
      }
    }
  }
  EXPECT_EQ(after, (std::set<size_t>{12, 13}));
}

TEST_F(BoidsManagerTest, SpawnedFishArePushedTwoUnitsOutsideTheViewOnEachAxisInsideIt) {
  world.PlaceShark({0, 0});
  struct Case {
    Vector2 drawn;
    std::set<float> xs, ys;
  };
  const Case cases[] = {
      {{5, 30}, {-22, 22}, {30}},         // only x is inside the view
      {{5, 3}, {-22, 22}, {-12, 12}},     // both are
      {{40, -3}, {40}, {-12, 12}},        // only y is
  };
  for (const Case& c : cases) {
    BoidsManager* school = PointSchool(c.drawn);
    school->maxBois = 1000;
    std::set<float> xs, ys;
    for (int batch = 0; batch < 12; ++batch) school->Spawn();
    for (Boid* fish : school->boids) {
      xs.insert(std::round(fish->position.x * 1000) / 1000);
      ys.insert(std::round(fish->position.y * 1000) / 1000);
    }
    EXPECT_EQ(xs, c.xs) << c.drawn.x << "," << c.drawn.y;
    EXPECT_EQ(ys, c.ys) << c.drawn.x << "," << c.drawn.y;
  }
}

TEST_F(BoidsManagerTest, AFishDrawnAboveTheArenaStartsJustBelowTheView) {
  ArenaWithTopAt20();

  BoidsManager* school = PointSchool({50, 30});  // x outside the view, y above the arena
  school->Spawn();
  ASSERT_FALSE(school->boids.empty());
  for (Boid* fish : school->boids) {
    EXPECT_FLOAT_EQ(fish->position.x, 50);
    EXPECT_NEAR(fish->position.y, 5 - 10 - 2, 1e-4);
  }
}

TEST_F(BoidsManagerTest, AFishPastTheArenasEdgeIsNotDrawnUntilItSwimsBackIn) {
  ArenaWithTopAt20();
  BoidsManager* school = PointSchool({50, 0});
  school->Spawn();
  ASSERT_FALSE(school->boids.empty());
  Boid* fish = school->boids.front();
  // The drawn body, as the packaged fish carry it.
  fish->_starRenderer = world.host.scene().createGameObject("body", &fish->transform())->addComponent<StarRenderer>();
  auto drawn = [fish] { return fish->_starRenderer->gameObject().activeInHierarchy(); };
  EXPECT_TRUE(drawn());

  const std::pair<Vector2, bool> places[] = {
      {{0, 20.7f}, false}, {{0, 19.9f}, true}, {{-101, 0}, false}, {{100, -50}, true}, {{3, -51}, false}};
  for (auto [at, inside] : places) {
    fish->UpdateBoid(at, {0.1f, 0});
    EXPECT_EQ(drawn(), inside) << at.x << "," << at.y;
    EXPECT_EQ(school->InArena(at), inside);
  }
}

TEST_F(BoidsManagerTest, ARestingSchoolGivesUpItsDrawnFishToASharkInReachButNeverAHiddenOne) {
  ArenaWithTopAt20();
  BoidsManager* school = world.MakeSchool({60, 0, 0});
  school->intervalSpawn = 1e6;  // no batches: only the two fish placed here
  school->Init();
  school->tCountSpawn = 0;
  auto place = [&](Vector2 at) {
    Boid* fish = world.TakeFish(school, {0, 0});
    fish->_starRenderer = world.host.scene().createGameObject("body", &fish->transform())->addComponent<StarRenderer>();
    fish->UpdateBoid(at, {0.1f, 0});
    school->boids.push_back(fish);
    return fish;
  };
  Boid* drawn = place({99, 0});    // inside the arena's right edge
  Boid* hidden = place({101.5f, 0});  // past it, within 2.3 of a shark on the edge
  ASSERT_TRUE(drawn->IsShown());
  ASSERT_FALSE(hidden->IsShown());
  world.PlaceShark({100, 0});  // held at the edge
  AIProxy* rival = world.AddAI({100, 1});

  Run(school, 1, false);  // the school does not steer this frame
  EXPECT_TRUE(drawn->isDie) << "a drawn fish in reach is eaten though its school rests";
  EXPECT_FALSE(hidden->isDie) << "nor the player nor the AI shark eats a hidden fish";
  ASSERT_EQ(school->boids.size(), 1u);
  EXPECT_EQ(school->boids.front(), hidden);

  rival->_IsDie = true;  // the player alone, and the fish swims back in: drawn, it is eaten
  hidden->UpdateBoid({99.5f, 0}, {0.1f, 0});
  EXPECT_TRUE(hidden->IsShown());
  Run(school, 1, false);
  EXPECT_TRUE(hidden->isDie);
}

// A resting school tests its fish only when a shark is near the box they lie in: a shark just
// within reach of a fish at the box's edge, on any side, still eats it, and one just beyond
// eats nothing.
TEST(BoidsManagerRestTest, ASharkAtAFishOnAnyEdgeOfARestingSchoolEatsItAndOneBeyondReachDoesNot) {
  struct Case {
    const char* name;
    Vector2 shark;
    bool byAI;
    int eaten;  // which fish: 0 at (0, 0), 1 at (-8, -4), -1 none
  };
  const Case cases[] = {
      {"right, at the reach", {2.3f, 0}, false, 0},
      {"above, at the reach, an AI shark", {0, 2.3f}, true, 0},
      {"below and left, within reach", {-9.5f, -5.7f}, false, 1},
      {"left, within reach, an AI shark", {-10.25f, -4}, true, 1},
      {"right, just beyond", {2.31f, 0}, false, -1},
      {"above, just beyond, an AI shark", {0, 2.31f}, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WorldScene world;
    BoidsManager* school = world.MakeSchool({0, 0, 0});
    school->intervalSpawn = 1e6;  // no batches: only the fish placed here
    school->Init();
    school->tCountSpawn = 0;
    const Vector2 at[] = {{0, 0}, {-8, -4}};
    for (const Vector2 p : at) school->boids.push_back(world.TakeFish(school, p, {0.1f, 0}));
    if (c.byAI) {
      world.PlaceShark({50, 50});
      world.AddAI(c.shark);
    } else {
      world.PlaceShark(c.shark);
    }
    world.host.step();
    school->IsActive = false;  // the school rests this frame
    school->OnUpdate();
    ASSERT_EQ(school->boids.size(), c.eaten < 0 ? 2u : 1u);
    if (c.eaten >= 0) {
      EXPECT_EQ(school->boids.front()->position, at[1 - c.eaten]);
    }
  }
}

TEST_F(BoidsManagerTest, TheWanderingTargetMovesOnlyWhileTheSchoolSteers) {
  BoidsManager* school = world.MakeSchool({60, 40, 0});
  school->spawnPos->setPosition({0, 0, 7});
  school->Init();
  const Vector3 start = school->target->position();

  Run(school, 200, false);
  EXPECT_EQ(school->target->position(), start);
  EXPECT_EQ(school->tCountRdTarget, 0);

  std::set<float> xs;
  for (int i = 0; i < 400; ++i) {
    Run(school, 1, true);
    const Vector3 t = school->target->position();
    if (t == start) continue;  // not moved yet
    ASSERT_GE(t.x, 50);
    ASSERT_LE(t.x, 70);
    ASSERT_GE(t.y, 30);
    ASSERT_LE(t.y, 50);
    ASSERT_EQ(t.z, 7);
    xs.insert(t.x);
  }
  EXPECT_GE(school->rdTimeTarget, 0);
  EXPECT_LE(school->rdTimeTarget, 2);
  // Moves every 0 to 2 s: a few times in 400 frames.
  EXPECT_GE(xs.size(), 3u);
  EXPECT_FALSE(school->IsActive);  // handed back to the level each frame
}

TEST_F(BoidsManagerTest, SteeringKeepsEveryFishWithinItsSpeedAndTurnLimits) {
  world.PlaceShark({-500, -500});
  BoidsManager* school = world.MakeSchool({60, 40, 0});
  school->heightSpawn = 2;
  school->widthSpawn = 2;
  school->maxBois = 30;
  school->intervalSpawn = 1e6;  // one batch at the start, then only the ones made here
  school->Init();
  Run(school, 1, false);
  for (int i = 0; i < 4; ++i) school->Spawn();  // the first update has found the shark
  ASSERT_GT(school->boids.size(), 10u);

  for (int frame = 0; frame < 300; ++frame) {
    std::vector<Vector2> before;
    for (Boid* fish : school->boids) before.push_back(fish->velocity);
    Run(school, 1, true);
    for (size_t i = 0; i < school->boids.size(); ++i) {
      const Vector2 v = school->boids[i]->velocity;
      ASSERT_LE(v.magnitude(), school->MaxVelocty + 1e-5f) << "frame " << frame;
      if (before[i].magnitude() > 0.01f && v.magnitude() > 0.01f) {
        ASSERT_LE(AngleDeg(before[i], v), school->MaxRotationAngle + 0.01f) << "frame " << frame;
      }
      // The whole velocity is the step: position and scene object move together.
      ASSERT_EQ(school->boids[i]->transform().position(), Vector3(school->boids[i]->position));
    }
  }
}

TEST_F(BoidsManagerTest, LimitRotationTurnsTwoDegreesAndReachesTheSpeedLimit) {
  BoidsManager* school = PointSchool({60, 40});
  Boid* fish = world.TakeFish(school, {0, 0}, {1.9f, 0});
  const Vector2 candidate = Boid::LimitVelocity({0, 5}, 2);
  EXPECT_FLOAT_EQ(candidate.magnitude(), 2);
  const Vector2 v = fish->LimitRotation(candidate, 2, 2);
  EXPECT_NEAR(v.magnitude(), 2, 1e-5);
  EXPECT_NEAR(AngleDeg({1, 0}, v), 2, 1e-3);
  EXPECT_GT(v.y, 0);  // towards the candidate

  // A candidate within the angle is taken as it is.
  EXPECT_NEAR(fish->LimitRotation({1.9f, 0.03f}, 2, 2).y, 0.03f, 1e-5);
  EXPECT_EQ(Boid::LimitVelocity({1, 1}, 2), Vector2(1, 1));
}

TEST_F(BoidsManagerTest, AFishFleesWithinThreeUnitsAndStopsOnlyBeyondSix) {
  BoidsManager* school = PointSchool({60, 40});
  Boid* fish = world.TakeFish(school, {0, 0}, {0.5f, 0});
  const engine::Transform& shark = world.shark->transform();
  const engine::Transform& target = *school->target;
  school->target->setPosition({0, 10, 0});

  struct Step {
    float sharkX;
    bool flees;
  };
  const Step steps[] = {{4, false}, {3.01f, false}, {3, true},   {5.9f, true}, {6, true},
                        {6.01f, false}, {4, false}, {2.9f, true}, {6.5f, false}};
  for (const Step& s : steps) {
    world.PlaceShark({s.sharkX, 0});
    const Vector2 steer = fish->SeekFlee(shark, target, 0.3f);
    EXPECT_EQ(fish->isFlee, s.flees) << s.sharkX;
    // Fleeing steers straight away from the shark with two and a half times the weight.
    const Vector2 expected = s.flees ? Vector2(-0.75f, 0) - fish->velocity : Vector2(0, 0.3f) - fish->velocity;
    EXPECT_NEAR(steer.x, expected.x, 1e-6) << s.sharkX;
    EXPECT_NEAR(steer.y, expected.y, 1e-6) << s.sharkX;
  }
  // No weight, no steering, and the fleeing state is left as it was.
  fish->isFlee = true;
  EXPECT_EQ(fish->SeekFlee(shark, target, 0.00009f), Vector2());
  EXPECT_TRUE(fish->isFlee);
}

TEST_F(BoidsManagerTest, NeighboursAreOtherFishStrictlyWithinTheRadius) {
  BoidsManager* school = PointSchool({60, 40});
  Boid* self = world.TakeFish(school, {0, 0}, {1, 0});
  Boid* near = world.TakeFish(school, {0.5f, 0}, {0, 1});
  Boid* edge = world.TakeFish(school, {0, 0.75f}, {0, 1});
  Boid* twin = world.TakeFish(school, {0, 0}, {0, -1});
  std::vector<Boid*> all{self, near, edge, twin};

  // Alone: no alignment, no separation.
  self->UpdateNeighbors({self}, 0.8f);
  EXPECT_TRUE(self->neighbors.empty());
  EXPECT_EQ(self->Alignment(0.3f), Vector2());
  EXPECT_EQ(self->Separation(0.01f), Vector2());

  self->UpdateNeighbors(all, 0.75f);
  EXPECT_EQ(self->neighbors, (std::vector<Boid*>{near, twin}));  // 0.75 away is not within 0.75
  self->UpdateNeighbors(all, 0.8f);
  EXPECT_EQ(self->neighbors, (std::vector<Boid*>{near, edge, twin}));

  // Alignment: towards the neighbours' mean velocity (0, 1/3) from (1, 0), at the weight.
  const Vector2 align = self->Alignment(0.3f);
  const Vector2 dir = (Vector2(0, 1.0f / 3) - Vector2(1, 0)).normalized() * 0.3f;
  EXPECT_NEAR(align.x, dir.x, 1e-6);
  EXPECT_NEAR(align.y, dir.y, 1e-6);

  // Separation: away from each neighbour over its squared distance; the twin on the same spot
  // adds nothing instead of a division by zero.
  const Vector2 sep = self->Separation(0.01f);
  EXPECT_NEAR(sep.x, -0.01f / 0.25f, 1e-6);
  EXPECT_NEAR(sep.y, -0.01f / 0.5625f, 1e-6);
  twin->UpdateNeighbors(all, 0.8f);
  const Vector2 twinSep = twin->Separation(0.01f);
  EXPECT_TRUE(std::isfinite(twinSep.x) && std::isfinite(twinSep.y));
}

TEST_F(BoidsManagerTest, AFishWithinReachOfThePlayerIsEatenAndGoesBackToThePool) {
  struct Case {
    Vector2 fish;
    bool eaten;
  };
  const Case cases[] = {{{2.3f, 0}, true}, {{0, -2.3f}, true}, {{2.31f, 0}, false}, {{1.7f, 1.7f}, false}};
  world.PlaceShark({0, 0});
  for (const Case& c : cases) {
    BoidsManager* school = PointSchool({60, 40});
    Boid* fish = world.TakeFish(school, c.fish);
    school->boids.push_back(fish);
    fish->CheckDie(world.shark->transform());
    EXPECT_EQ(fish->isDie, c.eaten) << c.fish.x;
    EXPECT_EQ(school->boids.empty(), c.eaten) << c.fish.x;
    EXPECT_EQ(fish->gameObject().activeSelf(), !c.eaten) << c.fish.x;
    if (c.eaten) {
      EXPECT_EQ(fish->transform().parent(), &world.pool->transform());
      // A dead fish is not moved, nor eaten a second time.
      fish->UpdateBoid({9, 9}, {1, 0});
      EXPECT_EQ(fish->position, c.fish);
      EXPECT_EQ(world.pool->GetObj("Gameplay/Boid0"), &fish->gameObject());
    }
  }
}

TEST(BoidEatenTest, AFishInReachOfSeveralSharksGoesToThePlayerElseToTheFirstLiveAI) {
  struct Case {
    const char* name;
    Vector2 player;
    bool firstAIDead;
    int eater;  // -1 the player, else the index of the AI shark
  };
  const Case cases[] = {
      {"player and both AIs in reach", {1, 0}, false, -1},
      {"only the AIs", {-500, 0}, false, 0},
      {"the first AI is dead", {-500, 0}, true, 1},
  };
  for (const Case& c : cases) {
    test::WorldScene w;
    w.PlaceShark(c.player);
    AIProxy* ais[] = {w.AddAI({2, 1}), w.AddAI({1, 2})};
    ais[0]->_IsDie = c.firstAIDead;
    BoidsManager* school = w.MakeSchool({60, 40, 0});
    school->Init();
    Boid* fish = w.TakeFish(school, {1, 1});
    school->boids.push_back(fish);
    const int worth = fish->statistic->_EXP() * 10;

    // The order of the steering step: the player's test, then the AI sharks'.
    fish->CheckDie(w.shark->transform());
    fish->CheckDieAi();
    EXPECT_TRUE(fish->isDie) << c.name;
    EXPECT_TRUE(school->boids.empty()) << c.name;
    EXPECT_EQ(w.shark->_Statistics()->_Point, c.eater == -1 ? worth : 0) << c.name;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ais[i]->_Statictis()->_Point, c.eater == i ? worth : 0) << c.name;

    // Eaten once: tested again, it is neither credited nor handed back a second time.
    fish->CheckDieAi();
    fish->CheckDie(w.shark->transform());
    EXPECT_EQ(w.pool->objectDic.at("Gameplay/Boid0").canUseList.size(), 1u) << c.name;
    EXPECT_EQ(w.shark->_Statistics()->_Point + ais[0]->_Statictis()->_Point + ais[1]->_Statictis()->_Point, worth)
        << c.name;
  }
}

TEST_F(BoidsManagerTest, ADeadAISharkDoesNotEat) {
  world.PlaceShark({-500, 0});
  world.AddAI({0, 0})->_IsDie = true;
  BoidsManager* school = PointSchool({60, 40});
  Boid* fish = world.TakeFish(school, {1, 1});
  school->boids.push_back(fish);
  fish->CheckDieAi();
  EXPECT_FALSE(fish->isDie);
  EXPECT_EQ(school->boids.size(), 1u);
}

TEST_F(BoidsManagerTest, AFishEatenDuringTheStepLeavesAndTheOthersStillMove) {
  BoidsManager* school = PointSchool({60, 40});
  school->target->setPosition({0, 30, 0});
  world.PlaceShark({0, 0});
  Boid* first = world.TakeFish(school, {-20, 0}, {0.1f, 0});
  Boid* eaten = world.TakeFish(school, {0.5f, 0}, {0.1f, 0});
  Boid* last = world.TakeFish(school, {20, 0}, {0.1f, 0});
  school->boids = {first, eaten, last};
  world.host.step();
  school->ControlBoids();
  EXPECT_EQ(school->boids, (std::vector<Boid*>{first, last}));
  EXPECT_TRUE(eaten->isDie);
  EXPECT_NE(first->position, Vector2(-20, 0));
  EXPECT_NE(last->position, Vector2(20, 0));
}

TEST_F(BoidsManagerTest, RemovingAFishNotInTheSchoolDoesNothing) {
  BoidsManager* school = PointSchool({60, 40});
  BoidsManager* other = PointSchool({0, 0});
  Boid* fish = world.TakeFish(other, {1, 1});
  school->RemoveBoid(fish);
  EXPECT_TRUE(fish->gameObject().activeSelf());
  EXPECT_EQ(world.pool->objectDic.at("Gameplay/Boid0").canUseList.size(), 0u);
}

TEST(BoidsManagerSeedTest, ASeededRunRepeatsExactly) {
  auto run = [](uint64_t seed) {
    test::WorldScene w(seed);
    BoidsManager* school = w.MakeSchool({5, 5, 0});
    school->Init();
    std::vector<Vector2> trace;
    for (int frame = 0; frame < 400; ++frame) {
      w.host.step();
      w.PlaceShark({std::sin(frame * 0.05f) * 8, 0});
      school->IsActive = true;
      school->OnUpdate();
      for (Boid* fish : school->boids) trace.push_back(fish->position);
    }
    return trace;
  };
  const std::vector<Vector2> a = run(7);
  EXPECT_GT(a.size(), 400u);
  EXPECT_EQ(a, run(7));
  EXPECT_NE(a, run(8));
}

}  // namespace

namespace {

// The rule a resting school's eating follows, worked out over every shark: for each fish in list
// order, the player if it is in reach, else the first live AI shark in list order; -2 for none.
std::vector<int> EatersByEveryShark(const std::vector<Boid*>& fish, Vector2 player,
                                    const std::vector<AIProxy*>& sharks) {
  std::vector<int> eaters;
  for (const Boid* f : fish) {
    int eater = -2;
    if (f->IsShown() && Boid::InReach(player, f->position, Boid::eatReachSq)) {
      eater = -1;
    } else if (f->IsShown()) {
      for (size_t i = 0; i < sharks.size() && eater == -2; ++i) {
        const Vector2 at = sharks[i]->transform().position().xy();
        if (!sharks[i]->_IsDie && Boid::InReach(at, f->position, Boid::eatReachSq)) eater = static_cast<int>(i);
      }
    }
    eaters.push_back(eater);
  }
  return eaters;
}

}  // namespace

TEST(RestingSchoolTest, AmongManySharksEachFishGoesToTheEaterAnyTestOverEverySharkWouldFind) {
  // A resting school of twenty fish and sixty AI sharks about it, moved every frame: some
  // frames a few sharks are in reach of the school, some frames more than a resting school
  // lists at once; some sharks are dead, and the fish are placed anew now and then.
  test::WorldScene w;
  BoidsManager* school = w.MakeSchool({60, 40, 0});
  school->intervalSpawn = 1e6;
  school->Init();
  school->tCountSpawn = 0;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> near(-4, 4), spread(-30, 30);
  std::vector<AIProxy*> sharks;
  for (int i = 0; i < 60; ++i) sharks.push_back(w.AddAI({200, 200}));
  int eaten = 0;
  for (int frame = 0; frame < 40; ++frame) {
    if (school->boids.size() < 10 || frame % 7 == 0) {
      while (school->boids.size() < 20) school->boids.push_back(w.TakeFish(school, {near(rng), near(rng)}));
      for (Boid* f : school->boids) f->UpdateBoid({near(rng), near(rng)}, {0.1f, 0});
    }
    const float crowd = frame % 3 == 0 ? 5 : 40;  // a crowd at the school, or a few sharks near
    for (size_t i = 0; i < sharks.size(); ++i) {
      const bool close = static_cast<float>(i % 60) < crowd / 2;
      sharks[i]->transform().setPosition({close ? near(rng) : spread(rng), close ? near(rng) : spread(rng), 0});
      sharks[i]->_IsDie = i % 5 == 3;
    }
    w.PlaceShark(frame % 4 == 0 ? Vector2{near(rng), near(rng)} : Vector2{500, 500});
    w.host.step();

    const std::vector<Boid*> fish = school->boids;
    const std::vector<int> want = EatersByEveryShark(fish, w.shark->transform().position().xy(), sharks);
    std::vector<int> pointsBefore;
    for (AIProxy* s : sharks) pointsBefore.push_back(s->_Statictis()->_Point);
    const int playerBefore = w.shark->_Statistics()->_Point;
    school->IsActive = false;
    school->OnUpdate();
    for (size_t k = 0; k < fish.size(); ++k) {
      ASSERT_EQ(fish[k]->isDie, want[k] != -2) << "frame " << frame << ", fish " << k;
      if (want[k] == -2) continue;
      ++eaten;
      const int worth = fish[k]->statistic->_EXP() * 10;
      if (want[k] == -1) {
        EXPECT_GE(w.shark->_Statistics()->_Point - playerBefore, worth) << "frame " << frame;
      } else {
        EXPECT_GE(sharks[static_cast<size_t>(want[k])]->_Statictis()->_Point - pointsBefore[static_cast<size_t>(want[k])],
                  worth)
            << "frame " << frame << ", fish " << k;
      }
    }
    for (size_t i = 0; i < sharks.size(); ++i) {
      const bool eats = std::find(want.begin(), want.end(), static_cast<int>(i)) != want.end();
      if (!eats) {
        EXPECT_EQ(sharks[i]->_Statictis()->_Point, pointsBefore[i]) << "shark " << i << " frame " << frame;
      }
    }
  }
  EXPECT_GT(eaten, 40) << "the fixture should feed the sharks";
}
