// A school's steering step runs over arrays of its own; here it is held against the fish's own
// operations applied one fish at a time, in list order, as the step is defined: twin schools
// with the same fish, the same shark passing through them and an AI shark beside them must end
// every step with the same fish in the same places, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "tests/game/world/WorldScene.h"

namespace {

using engine::Vector2;
using engine::Vector3;

/// One ordinary step, fish by fish: neighbours, seek or flee, alignment, the limits, the move,
/// then the eat tests (an eaten fish leaves the list at once).
void OrdinaryStepFishByFish(BoidsManager& school) {
  const engine::Transform& shark = *school.shark;
  const engine::Transform& target = *school.target;
  const float dt = engine::Time::deltaTime();
  for (size_t i = 0; i < school.boids.size();) {
    Boid* fish = school.boids[i];
    fish->UpdateNeighbors(school.boids, school.NeighborDistance);
    const Vector2 s = fish->SeekFlee(shark, target, school.SeekWeighs);
    const Vector2 a = fish->Alignment(school.AlignmentWeighs);
    Vector2 v = fish->velocity + (s + a) * school.Speed * dt;
    v = Boid::LimitVelocity(v, school.MaxVelocty);
    v = fish->LimitRotation(v, school.MaxRotationAngle, school.MaxVelocty);
    fish->UpdateBoid(fish->position + v, v);
    fish->CheckDie(shark);
    fish->CheckDieAi();
    if (i < school.boids.size() && school.boids[i] == fish) ++i;
  }
}

/// One poison step, fish by fish: neighbours, seek, separation, the limits, the move, the bites.
void PoisonStepFishByFish(BoidsManager& school) {
  const engine::Transform& shark = *school.shark;
  const engine::Transform& target = *school.target;
  const float dt = engine::Time::deltaTime();
  for (Boid* fish : school.boids) {
    fish->UpdateNeighbors(school.boids, school.NeighborDistance);
    const Vector2 s = fish->Seek(target, school.SeekWeighs);
    const Vector2 p = fish->Separation(school.SeparationWeight);
    Vector2 v = fish->velocity + (s + p) * school.Speed * dt;
    v = Boid::LimitVelocity(v, school.MaxVelocty);
    v = fish->LimitRotation(v, school.MaxRotationAngle, school.MaxVelocty);
    fish->UpdateBoid(fish->position + v, v);
    fish->BiteShark(shark);
    fish->BiteAI();
  }
}

struct Layout {
  const char* name;
  std::vector<std::pair<Vector2, Vector2>> fish;  // position and velocity of each
};

// A packed cluster, so that every fish has neighbours, two of them on the same spot: below the
// size from which a school searches its neighbours in a grid.
Layout PackedCluster() {
  Layout l{"a packed cluster of 12", {}};
  for (int i = 0; i < 12; ++i) {
    const Vector2 at{static_cast<float>(i % 4) * 0.35f - 0.5f, static_cast<float>(i / 4) * 0.3f};
    const float heading = static_cast<float>(i) * 0.9f;
    l.fish.push_back({i == 11 ? Vector2(-0.5f, 0) : at, {0.2f * std::cos(heading), 0.2f * std::sin(heading)}});
  }
  return l;
}

// Rows and columns about one neighbour radius apart on both sides of the axes, so that pairs
// lie on either side of cell edges and at the radius itself: a grid that missed a neighbour
// across an edge, or counted one at the radius, would part the twins.
Layout RadiusLattice() {
  Layout l{"200 fish a radius apart", {}};
  for (int i = 0; i < 200; ++i) {
    const Vector2 at{static_cast<float>(i % 20) * 0.8f - 7.6f, static_cast<float>(i / 20) * 0.79f - 2};
    const float heading = static_cast<float>(i) * 2.3f;
    l.fish.push_back({at, {0.3f * std::cos(heading), 0.3f * std::sin(heading)}});
  }
  return l;
}

// A large school strewn over a box several cells wide, with fish far enough apart that many
// have no neighbour and others crowd.
Layout StrewnSchool() {
  Layout l{"200 fish strewn", {}};
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1 << 24);
  };
  for (int i = 0; i < 200; ++i) {
    const Vector2 at{next() * 16 - 6, next() * 8 - 4};
    const float heading = next() * 6.2831853f;
    l.fish.push_back({at, {0.25f * std::cos(heading), 0.25f * std::sin(heading)}});
  }
  return l;
}

// A large school with one fish far out: the grid's cells widen to hold it, so that the others
// crowd into a few cells, and the searches' reach grows with the coordinates.
Layout OneFarOut() {
  Layout l = RadiusLattice();
  l.name = "200 fish and one far out";
  l.fish.push_back({{3e37f, 1}, {0.1f, 0}});
  return l;
}

template <class School>
void ExpectTheArraysStepLikeTheFish(void (*fishByFish)(BoidsManager&), const Layout& layout) {
  SCOPED_TRACE(layout.name);
  test::WorldScene world;
  // The twins lie on top of each other, which does not matter: neighbours are only ever fish of
  // the same school.
  School* arrays = world.MakeSchool<School>({0, 0, 0});
  School* reference = world.MakeSchool<School>({0, 0, 0});
  const size_t count = layout.fish.size();
  for (School* school : {arrays, reference}) {
    school->maxBois = static_cast<int>(count);
    school->Init();
    school->shark = &world.shark->transform();
    school->target->setPosition({3, 9, 0});
    for (const auto& [at, velocity] : layout.fish) school->boids.push_back(world.TakeFish(school, at, velocity));
  }
  world.AddAI({1.5f, 4});

  size_t eaten = 0;
  int fleeing = 0;
  bool bitten = false;
  for (int step = 0; step < 60; ++step) {
    world.host.step();
    // The shark comes at the school from the left: fish start to flee within 3 units, keep
    // fleeing to 6, and some are eaten on its way.
    world.PlaceShark({-4 + static_cast<float>(step) * 0.3f, 0.5f});
    arrays->ControlBoids();
    fishByFish(*reference);

    ASSERT_EQ(arrays->boids.size(), reference->boids.size()) << "step " << step;
    for (size_t i = 0; i < arrays->boids.size(); ++i) {
      const Boid& a = *arrays->boids[i];
      const Boid& r = *reference->boids[i];
      const std::string where = "step " + std::to_string(step) + ", fish " + std::to_string(i);
      ASSERT_EQ(a.position, r.position) << where;
      ASSERT_EQ(a.velocity, r.velocity) << where;
      ASSERT_EQ(a.isFlee, r.isFlee) << where;
      ASSERT_EQ(a.transform().localPosition(), r.transform().localPosition()) << where;
      ASSERT_EQ(a.transform().localRotation(), r.transform().localRotation()) << where;
      fleeing += a.isFlee ? 1 : 0;
    }
    eaten = count - arrays->boids.size();
    bitten = bitten || world.shark->isPoision;
  }
  if constexpr (std::is_same_v<School, PoisionBoidsManager>) {
    // Poison fish bite and stay, and never flee.
    EXPECT_TRUE(bitten);
    EXPECT_EQ(eaten, 0u);
    EXPECT_EQ(fleeing, 0);
  } else {
    // The flight and the eat tests were reached, and the lists shrank alike.
    EXPECT_GT(fleeing, 0);
    EXPECT_GT(eaten, 0u);
    EXPECT_LT(eaten, count);
  }
}

// The small school compares every pair; the others search a grid.
TEST(SchoolStepTest, AnOrdinarySchoolStepsOnItsArraysExactlyAsItsFishWouldOneByOne) {
  ASSERT_GT(RadiusLattice().fish.size(), BoidsManager::kGridFromFish);
  for (const Layout& layout : {PackedCluster(), RadiusLattice(), StrewnSchool(), OneFarOut()}) {
    ExpectTheArraysStepLikeTheFish<BoidsManager>(OrdinaryStepFishByFish, layout);
  }
}

TEST(SchoolStepTest, APoisonSwarmStepsOnItsArraysExactlyAsItsFishWouldOneByOne) {
  for (const Layout& layout : {PackedCluster(), RadiusLattice(), StrewnSchool()}) {
    ExpectTheArraysStepLikeTheFish<PoisionBoidsManager>(PoisonStepFishByFish, layout);
  }
}


// A school's step tests its fish only against the sharks that can reach one of them in the step:
// a shark farther from the school than a reach and the longest move a fish can make is left out.
// Each case puts a shark just inside that bound, straight ahead of one fish, so that only a bound
// as long as the move the step really makes sees the fish eaten; the fish's own operations eat
// it too.
TEST(SchoolStepTest, ASharkThatAFishSwimsIntoWithinTheStepEatsIt) {
  struct Case {
    const char* name;
    float speedBefore;  // heading +x
    float seekWeight, steering;
    float ahead;  // the shark's distance from the fish before the step
    bool byAI;
    float moved;  // how far the fish swims in the step
  };
  // Without steering a fish keeps its velocity, up to the speed limit, whose length a turn
  // brings down by at most the limit in one step; a strong seek takes a slow fish to the limit.
  const Case cases[] = {
      {"a fish keeping its speed of 1.9", 1.9f, 0.3f, 0, 2.3f + 1.85f, false, 1.9f},
      {"a fish slowing from 5 to 3, above the speed limit", 5, 0.3f, 0, 2.3f + 2.9f, true, 3},
      {"a fish sped up from 0.1 to the limit of 2", 0.1f, 10, 50, 2.3f + 1.95f, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WorldScene world;
    BoidsManager* arrays = world.MakeSchool({0, 0, 0});
    BoidsManager* reference = world.MakeSchool({0, 0, 0});
    // The shark ahead of the fish, the target beyond it.
    const Vector2 sharkAt{10 + c.ahead, 20};
    if (c.byAI) {
      world.AddAI(sharkAt);
      world.PlaceShark({-50, -50});
    } else {
      world.PlaceShark(sharkAt);
    }
    for (BoidsManager* school : {arrays, reference}) {
      school->SeekWeighs = c.seekWeight;
      school->Speed = c.steering;
      school->Init();
      school->shark = &world.shark->transform();
      school->target->setPosition({100, 20, 0});
      school->boids.push_back(world.TakeFish(school, {10, 20}, {c.speedBefore, 0}));
      // A fish far behind, which no shark reaches, keeps the school's box wide on one side.
      school->boids.push_back(world.TakeFish(school, {-30, 20}, {0.1f, 0}));
    }
    const Boid* eaten = arrays->boids.front();
    arrays->ControlBoids();
    OrdinaryStepFishByFish(*reference);
    EXPECT_EQ(reference->boids.size(), 1u) << "the rules eat the fish";
    ASSERT_EQ(arrays->boids.size(), 1u) << "the step eats it too";
    EXPECT_NEAR(Vector2::Distance(eaten->position, {10, 20}), c.moved, 1e-4f);
    EXPECT_EQ(arrays->boids.front()->position, reference->boids.front()->position);
  }
}

// A large school files its fish in cells by where the step found them; a fish that swims farther
// than a cell before a later fish looks for its neighbours is still found. Here the first fish
// swims 3 units (from 5 a frame, slowed by the turn's limit on the speed's change) to half a
// radius from the second, whose alignment then turns it: cells away from where the first was.
TEST(SchoolStepTest, AFishThatSwamFartherThanACellIsStillTheNextFishsNeighbour) {
  test::WorldScene world;
  BoidsManager* arrays = world.MakeSchool({0, 0, 0});
  BoidsManager* reference = world.MakeSchool({0, 0, 0});
  world.PlaceShark({-50, 50});
  for (BoidsManager* school : {arrays, reference}) {
    school->SeekWeighs = 0;  // alignment alone steers
    school->AlignmentWeighs = 1;
    school->maxBois = 200;
    school->Init();
    school->shark = &world.shark->transform();
    school->boids.push_back(world.TakeFish(school, {0.5f, 0}, {5, 0}));
    school->boids.push_back(world.TakeFish(school, {4, 0}, {0, 0.1f}));
    // A row of fish a unit apart, none a neighbour of another, makes the school large.
    for (int k = 0; k < static_cast<int>(BoidsManager::kGridFromFish); ++k) {
      school->boids.push_back(world.TakeFish(school, {static_cast<float>(k), -20}, {0.1f, 0}));
    }
  }
  ASSERT_GE(arrays->boids.size(), BoidsManager::kGridFromFish);
  arrays->ControlBoids();
  OrdinaryStepFishByFish(*reference);
  const Boid& swum = *arrays->boids[0];
  const Boid& turned = *arrays->boids[1];
  EXPECT_EQ(swum.position, Vector2(3.5f, 0));
  EXPECT_GT(turned.velocity.x, 0) << "aligned with the fish that swam up to it";
  for (size_t i = 0; i < arrays->boids.size(); ++i) {
    ASSERT_EQ(arrays->boids[i]->position, reference->boids[i]->position) << "fish " << i;
    ASSERT_EQ(arrays->boids[i]->velocity, reference->boids[i]->velocity) << "fish " << i;
  }
}

}  // namespace
