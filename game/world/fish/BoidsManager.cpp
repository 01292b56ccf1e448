#include "game/world/fish/BoidsManager.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Trig.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Util.h"
#include "game/world/CameraCtrl.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"

namespace {

// Pool keys of the eight ordinary fish kinds, by kind number.
constexpr std::string_view kFishKeys[8] = {"Gameplay/Boid0", "Gameplay/Boid1", "Gameplay/Boid2", "Gameplay/Boid3",
                                           "Gameplay/Boid4", "Gameplay/Boid5", "Gameplay/Boid6", "Gameplay/Boid7"};
// How far beyond the view's edge a fish pushed out of the view appears.
constexpr float kOutsideViewMargin = 2;
// A shark farther than this from a school's extent, on either axis, is out of reach of each of
// its fish: the eating reach (2.3) and a margin for rounding, as the reach is tested squared.
constexpr float kStillReach = 2.35f;
// The sharks in reach of a resting school that a frame lists; more take the test over all.
constexpr size_t kStillSharks = 16;

}  // namespace

void BoidsManager::awake() {
  // A school without its marker children still works: the markers start on the school itself.
  auto marker = [this](engine::Weak<engine::Transform>& field, std::string_view childName) {
    if (field) return;
    field = Util::GetChildControl<engine::Transform>(&gameObject(), childName);
    if (field) return;
    engine::Log::Warning("BoidsManager on " + gameObject().name + " has no child \"" + std::string(childName) +
                         "\"; one is made at the school");
    engine::GameObject* made = gameObject().scene().createGameObject(std::string(childName));
    made->transform().setParent(&transform(), false);
    field = &made->transform();
  };
  marker(target, "targer");
  marker(spawnPos, "spawnPos");
}

void BoidsManager::Init() {
  tCountRdTarget = 0;
  tCountSpawn = intervalSpawn + 1;  // the first update of the match spawns at once
  boids.clear();
  stillExtentKnown_ = false;
  // Made room for at set-up, so a school first reached late in a match allocates nothing: a
  // spawn batch may overshoot the cap by up to a batch, and a match has six rivals.
  const auto capacity = static_cast<size_t>(std::max(0, maxBois + maxSpawn));
  boids.reserve(capacity);
  stepFish_.reserve(capacity);
  stepPositions_.reserve(capacity);
  stepVelocities_.reserve(capacity);
  stepStates_.reserve(capacity);
  grid_.Reserve(capacity);
  IsActive = false;
  rdTimeTarget = engine::Random::Range(intervalRdTarget - 1, intervalRdTarget + 1);
  ReadArena();  // the hiding rule holds from the match's first fish
}

void BoidsManager::OnUpdate() {
  if (!shark) {
    if (SharkProxy* player = SharkCtrl::Instance()->_SharkProxy.get()) shark = &player->transform();
  }
  ControlSpawn();
  if (IsActive) {
    ControlTarget();
    ControlBoids();
    IsActive = false;
  } else {
    EatStill();
  }
}

void BoidsManager::EatStill() {
  if (boids.empty()) return;
  const SharkProxy* player = SharkCtrl::Instance()->_SharkProxy.get();
  AICtrl* ai = boids.front()->_aiCtrl.get();
  const engine::Vector2 playerAt = player ? player->transform().position().xy() : engine::Vector2{};

  // Only a shark within reach of the school's extent can eat one of its fish, and most frames
  // none is: the extent is kept while the fish rest, the sharks in it are one search.
  if (!stillExtentKnown_ || boids.size() > stillExtentFish_) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    engine::Vector2 low{kInf, kInf}, high{-kInf, -kInf};
    for (const Boid* fish : boids) {
      low = {std::min(low.x, fish->position.x), std::min(low.y, fish->position.y)};
      high = {std::max(high.x, fish->position.x), std::max(high.y, fish->position.y)};
    }
    stillMin_ = low - engine::Vector2{kStillReach, kStillReach};
    stillMax_ = high + engine::Vector2{kStillReach, kStillReach};
    stillExtentFish_ = boids.size();
    stillExtentKnown_ = true;
  }
  const engine::Vector2 min = stillMin_, max = stillMax_;
  const auto inBox = [&](engine::Vector2 p) { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; };
  const bool playerNear = player && inBox(playerAt);
  std::array<uint32_t, kStillSharks> near;  // only the first found are written and read
  const size_t nearCount = ai ? ai->SharksIn(min, max, near) : 0;
  if (!playerNear && nearCount == 0) return;
  aiPositions_ = ai ? &ai->_PlanePositions() : &kNoSharks;
  const std::span<const uint32_t> candidates(near.data(), std::min(nearCount, near.size()));

  // The player first, then the first live AI shark in reach, as in a step.
  for (size_t i = 0; i < boids.size();) {
    Boid* fish = boids[i];
    if (playerNear) fish->CheckDie(playerAt);
    if (nearCount > near.size())
      fish->CheckDieAi(*aiPositions_);
    else if (nearCount > 0)
      fish->CheckDieAi(*aiPositions_, candidates);
    if (!fish->isDie) ++i;  // an eaten fish has left the list
  }
}

void BoidsManager::ControlSpawn() {
  tCountSpawn += engine::Time::deltaTime();
  if (tCountSpawn >= intervalSpawn) {
    tCountSpawn = 0;
    Spawn();
  }
}

void BoidsManager::ControlTarget() {
  tCountRdTarget += engine::Time::deltaTime();
  if (tCountRdTarget >= rdTimeTarget) {
    tCountRdTarget = 0;
    rdTimeTarget = engine::Random::Range(intervalRdTarget - 1, intervalRdTarget + 1);
    RandomTargetPos();
  }
}

void BoidsManager::RandomTargetPos() {
  engine::Transform* point = target.get();
  if (!point) return;
  const engine::Vector3 school = transform().position();
  // Two statements: the draws must come in a fixed order, x first.
  const float x = engine::Random::Range(school.x - widthSpawn, school.x + widthSpawn);
  const float y = engine::Random::Range(school.y - heightSpawn, school.y + heightSpawn);
  const float z = spawnPos ? spawnPos->position().z : point->position().z;
  point->setPosition({x, y, z});
}

void BoidsManager::Spawn() {
  if (static_cast<int>(boids.size()) >= maxBois) return;
  const engine::Transform* sharkTrf = shark.get();
  ObjectPool* pool = ObjectPool::Instance.get();
  if (!sharkTrf || !pool) return;

  const int n = engine::Random::Range(minSpawn, maxSpawn);
  const engine::Vector2 view = CameraCtrl::Instance()->CameraSize();
  const engine::Vector2 s = sharkTrf->position().xy();
  const engine::Vector3 school = transform().position();
  const LevelProxy* level = LevelCtrl::Instance()->_LevelProxy();
  ReadArena();

  for (int i = 0; i < n; ++i) {
    const int kind = engine::Random::Range(0, 8);
    engine::GameObject* go = pool->GetObj(kFishKeys[kind]);
    if (!go) continue;  // the pool has reported the missing template
    Boid* boid = go->getComponent<Boid>();
    if (!boid) {
      engine::Log::Error("The fish template " + go->name + " has no Boid");
      pool->Reclaim(go);
      continue;
    }

    // Each coordinate is pushed out of the view on its own, so a fish never appears on screen.
    float x = engine::Random::Range(school.x - widthSpawn, school.x + widthSpawn);
    if (s.x - view.x < x && x < s.x + view.x) {
      x = engine::Random::value() < 0.5f ? s.x - view.x - kOutsideViewMargin : s.x + view.x + kOutsideViewMargin;
    }
    float y = engine::Random::Range(school.y - heightSpawn, school.y + heightSpawn);
    if (s.y - view.y < y && y < s.y + view.y) {
      y = engine::Random::value() < 0.5f ? s.y - view.y - kOutsideViewMargin : s.y + view.y + kOutsideViewMargin;
    }
    if (level && y > level->_Limit().yMax()) y = s.y - view.y - kOutsideViewMargin;

    boid->Init(this);
    boid->UpdateBoid({x, y}, go->transform().right().xy());
    boids.push_back(boid);
  }
}

void BoidsManager::ReadArena() {
  const LevelProxy* level = LevelCtrl::Instance()->_LevelProxy();
  hasArena_ = level != nullptr;
  if (level) arena_ = level->_Limit();
}

bool BoidsManager::BeginStep() {
  const engine::Transform* sharkTrf = shark.get();
  const engine::Transform* point = target.get();
  if (!sharkTrf || !point) return false;
  ReadArena();
  stepShark_ = sharkTrf->position().xy();
  stepTarget_ = point->position().xy();
  AICtrl* ai = boids.empty() ? nullptr : boids.front()->_aiCtrl.get();
  aiPositions_ = ai ? &ai->_PlanePositions() : &kNoSharks;
  // The turn limit's cosine and sine, as Vector3::RotateTowards works them out for a step in
  // [0, pi] (any other step takes the fish's own LimitRotation); kept while the limit stays.
  const float turn = MaxRotationAngle * Boid::degToRad;
  if (turn != stepTurn_) {
    stepTurn_ = turn;
    stepTurnInHalfTurn_ = turn >= 0 && turn <= 3.14159265f;
    stepTurnCos_ = engine::Trig::Cos(turn);
    stepTurnSin_ = engine::Trig::Sin(turn);
  }

  const size_t n = boids.size();
  stepFish_.assign(boids.begin(), boids.end());
  stepPositions_.resize(n);
  stepVelocities_.resize(n);
  stepStates_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Boid& fish = *boids[i];
    stepPositions_[i] = fish.position;
    stepVelocities_[i] = fish.velocity;
    stepStates_[i] = fish.isDie ? FishInStep::Stays : FishInStep::Swims;
  }
  stepGridded_ = n >= kGridFromFish && grid_.Build(stepPositions_, NeighborDistance);
  return true;
}

void BoidsManager::EndStep() {
  // One pass over the objects, after the arithmetic: the fish's own fields and transforms are
  // written together instead of between the steps of other fish.
  const size_t n = stepFish_.size();
  for (size_t i = 0; i < n; ++i) {
    if (stepStates_[i] == FishInStep::Moved) stepFish_[i]->UpdateBoid(stepPositions_[i], stepVelocities_[i]);
  }
}

void BoidsManager::ControlBoids() {
  if (!BeginStep()) return;
  const float dt = engine::Time::deltaTime();
  const float neighbourSq = NeighborDistance * NeighborDistance;
  const size_t n = stepFish_.size();
  // Front to back, each fish seeing the new positions of the fish before it.
  for (size_t i = 0; i < n; ++i) {
    Boid* fish = stepFish_[i];
    const engine::Vector2 position = stepPositions_[i], velocity = stepVelocities_[i];
    // Alignment with the other fish strictly within the radius (one that has left the school
    // is out of every radius), summed in list order.
    engine::Vector2 velocitySum;
    size_t neighbours = 0;
    VisitNeighbourCandidates(i, [&](size_t j) {
      if (Near(j, position, neighbourSq)) {
        velocitySum += stepVelocities_[j];
        ++neighbours;
      }
    });
    const engine::Vector2 s = Boid::SeekFleeFrom(position, velocity, fish->isFlee, stepShark_, stepTarget_, SeekWeighs);
    const engine::Vector2 a = Boid::AlignmentFrom(velocitySum, neighbours, velocity, AlignmentWeighs);
    engine::Vector2 v = velocity + (s + a) * Speed * dt;
    v = LimitTurn(i, Boid::LimitVelocity(v, MaxVelocty));
    if (stepStates_[i] != FishInStep::Swims) continue;
    Move(i, v);
    // Almost every fish is out of every shark's reach, which the arrays tell; a fish in reach
    // is tested by its own checks (the player first, then the first live AI shark).
    if (!AnySharkInReach(stepPositions_[i], Boid::eatReachSq)) continue;
    Place(i);
    fish->CheckDie(stepShark_);
    fish->CheckDieAi(*aiPositions_);
    if (fish->isDie) Leave(i);
  }
  EndStep();
}

void BoidsManager::RemoveBoid(Boid* boid) {
  auto it = std::find(boids.begin(), boids.end(), boid);
  if (it == boids.end()) return;
  boid->ResetResourse();
  boids.erase(it);
}
