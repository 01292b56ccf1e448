#include "game/world/fish/BoidsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
#include "game/world/sharks/AISettings.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"

namespace {

// Pool keys of the eight ordinary fish kinds, by kind number.
constexpr std::string_view kFishKeys[8] = {"Gameplay/Boid0", "Gameplay/Boid1", "Gameplay/Boid2", "Gameplay/Boid3",
                                           "Gameplay/Boid4", "Gameplay/Boid5", "Gameplay/Boid6", "Gameplay/Boid7"};
// How far beyond the view's edge a fish pushed out of the view appears.
constexpr float kOutsideViewMargin = 2;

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
  // Made room for at set-up, so a school first reached late in a match allocates nothing: a
  // spawn batch may overshoot the cap by up to a batch, and a match has six rivals.
  const auto capacity = static_cast<size_t>(std::max(0, maxBois + maxSpawn));
  boids.reserve(capacity);
  step_.Reserve(capacity);
  // The player and every AI shark of the match (the controller sets them up after the level).
  stepSharks_.reserve(static_cast<size_t>(std::max(0, AISettings::Load()->count)) + 1);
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
  aiPositions_ = ai ? &ai->_PlanePositions() : &kNoSharks;
  const engine::Vector2 playerAt = player ? player->transform().position().xy() : engine::Vector2{};
  if (!KeepSharksNearStillFish(player ? &playerAt : nullptr)) return;
  // The player first, then the first live AI shark in reach, as in a step; only a fish that a
  // shark near the school reaches can be eaten.
  for (size_t i = 0; i < boids.size();) {
    Boid* fish = boids[i];
    const engine::Vector2 at = fish->position;
    const auto reaches = [at](engine::Vector2 shark) { return Boid::InReach(shark, at, Boid::eatReachSq); };
    if (std::none_of(stepSharks_.begin(), stepSharks_.end(), reaches)) {
      ++i;
      continue;
    }
    if (player) fish->CheckDie(playerAt);
    fish->CheckDieAi(*aiPositions_);
    if (!fish->isDie) ++i;  // an eaten fish has left the list
  }
}

bool BoidsManager::KeepSharksNearStillFish(const engine::Vector2* playerAt) {
  // The box of the fish, widened by a shark's reach and room for rounding: a shark outside it
  // reaches none of them. (A fish whose position is not a number is in no box, and no shark
  // reaches it; an infinite one makes the box infinite, and every shark is kept.)
  float loX = std::numeric_limits<float>::infinity(), hiX = -loX, loY = loX, hiY = -loX;
  for (const Boid* fish : boids) {
    loX = std::min(loX, fish->position.x);
    hiX = std::max(hiX, fish->position.x);
    loY = std::min(loY, fish->position.y);
    hiY = std::max(hiY, fish->position.y);
  }
  const float largest = std::max({std::fabs(loX), std::fabs(hiX), std::fabs(loY), std::fabs(hiY)});
  const float reach = std::sqrt(Boid::eatReachSq) + 1e-3f + largest * 1e-5f;
  auto near = [&](engine::Vector2 at) {
    return at.x >= loX - reach && at.x <= hiX + reach && at.y >= loY - reach && at.y <= hiY + reach;
  };
  const size_t sharks = aiPositions_->size() + 1;
  if (stepSharks_.capacity() < sharks) stepSharks_.reserve(sharks);  // more rivals than the match set up
  stepSharks_.clear();
  if (playerAt && near(*playerAt)) stepSharks_.push_back(*playerAt);
  for (const engine::Vector2 ai : *aiPositions_) {
    if (near(ai)) stepSharks_.push_back(ai);
  }
  return !stepSharks_.empty();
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

  step_.Gather(boids, NeighborDistance, kGridFromFish);
  KeepSharksInReach();
  return true;
}

void BoidsManager::KeepSharksInReach() {
  static_assert(Boid::eatReachSq >= Boid::biteReachSq, "the widest contact reach bounds both");
  const size_t sharks = aiPositions_->size() + 1;
  if (stepSharks_.capacity() < sharks) stepSharks_.reserve(sharks);  // more rivals than the match set up
  stepSharks_.clear();
  auto keep = [this](engine::Vector2 at) { stepSharks_.push_back(at); };
  const float limit = std::fabs(MaxVelocty);
  if (!step_.finite || !std::isfinite(limit)) {
    // No bound on the fish's moves: every shark is tested.
    keep(stepShark_);
    for (const engine::Vector2 ai : *aiPositions_) keep(ai);
    return;
  }
  // A step turns a fish's velocity towards one no longer than the speed limit, moving its length
  // from the old one's towards it: no fish moves farther than the faster of the two. The margin
  // covers the rounding of the moves and of the distances, with room to spare.
  const float farthestMove = std::max(std::sqrt(step_.maxSpeedSq), limit);
  const float largest = std::max({std::fabs(step_.minX), std::fabs(step_.maxX), std::fabs(step_.minY),
                                  std::fabs(step_.maxY)});
  const float range = farthestMove * 1.001f + std::sqrt(Boid::eatReachSq) + 1e-3f + largest * 1e-5f;
  // The box widened by the range on every side: a square, wider than the round reach.
  const float loX = step_.minX - range, hiX = step_.maxX + range, loY = step_.minY - range, hiY = step_.maxY + range;
  // (A shark at a position that is not a number reaches nothing, in here as in its own tests.)
  auto canReach = [=](engine::Vector2 at) { return at.x >= loX && at.x <= hiX && at.y >= loY && at.y <= hiY; };
  if (canReach(stepShark_)) keep(stepShark_);
  for (const engine::Vector2 ai : *aiPositions_) {
    if (canReach(ai)) keep(ai);
  }
}

BoidsManager::StepSettings BoidsManager::Settings() const {
  return {stepShark_,      stepTarget_, engine::Time::deltaTime(), NeighborDistance * NeighborDistance,
          SeekWeighs,      AlignmentWeighs, SeparationWeight,      Speed,
          MaxVelocty,      MaxRotationAngle, stepTurnCos_,         stepTurnSin_,
          stepTurnInHalfTurn_};
}

void BoidsManager::EndStep() {
  // One pass over the objects, after the arithmetic: the fish's own fields and transforms are
  // written together instead of between the steps of other fish.
  // Pooled fish share one parent, the pool's root: checked once, it places them all.
  const size_t n = step_.size();
  const engine::Transform* root = n > 0 ? step_.fish[0]->transform().parent() : nullptr;
  if (root && !root->isPlainRoot()) root = nullptr;
  Boid* const* const fishes = step_.fish.data();
  const float* const xs = step_.x;
  const float* const ys = step_.y;
  const float* const vxs = step_.vx;
  const float* const vys = step_.vy;
  const FishInStep* const states = step_.state.data();
  step_.WorkOutHeadings();
  for (size_t i = 0; i < n; ++i) {
    if (states[i] != FishInStep::Moved) continue;
    const engine::Quaternion heading = step_.Heading(i);
    if (heading.w > 0) {
      fishes[i]->UpdateBoidFacing({xs[i], ys[i]}, {vxs[i], vys[i]}, heading, root);
    } else {
      fishes[i]->UpdateBoid({xs[i], ys[i]}, {vxs[i], vys[i]}, root);
    }
  }
}

void BoidsManager::ControlBoids() {
  if (!BeginStep()) return;
  // The settings and the arrays' storage as locals: the step's stores of floats and flags could
  // otherwise be this school's own, and every fish would read them all again.
  const StepSettings set = Settings();
  const size_t n = step_.size();
  Boid* const* const fishes = step_.fish.data();
  float* const xs = step_.x;
  float* const ys = step_.y;
  float* const vxs = step_.vx;
  float* const vys = step_.vy;
  FishInStep* const states = step_.state.data();
  const bool anySharkNear = !stepSharks_.empty();
  step_.WithSearch([&](auto search) {
    // Front to back, each fish seeing the new positions of the fish before it.
    for (size_t i = 0; i < n; ++i) {
      Boid* fish = fishes[i];
      const engine::Vector2 position{xs[i], ys[i]}, velocity{vxs[i], vys[i]};
      // Alignment with the other fish strictly within the radius (one that has left the school
      // is out of every radius), summed in list order.
      engine::Vector2 velocitySum;
      size_t neighbours = 0;
      step_.VisitNeighbours(search, i, set.neighbourSq, [&](size_t j) {
        velocitySum.x += vxs[j];
        velocitySum.y += vys[j];
        ++neighbours;
      });
      const engine::Vector2 s =
          Boid::SeekFleeFrom(position, velocity, fish->isFlee, set.shark, set.target, set.seekWeight);
      const engine::Vector2 a = Boid::AlignmentFrom(velocitySum, neighbours, velocity, set.alignmentWeight);
      engine::Vector2 v = velocity + (s + a) * set.speed * set.dt;
      v = Turn(set, *fish, velocity, Boid::LimitVelocity(v, set.maxVelocity));
      if (states[i] != FishInStep::Swims) continue;
      xs[i] += v.x;
      ys[i] += v.y;
      vxs[i] = v.x;
      vys[i] = v.y;
      states[i] = FishInStep::Moved;
      if constexpr (decltype(search)::value) step_.Follow(i);
      // Almost every fish is out of every shark's reach, which the arrays tell; a fish in reach
      // is tested by its own checks (the player first, then the first live AI shark).
      if (!anySharkNear || !AnySharkInReach(i, Boid::eatReachSq)) continue;
      Place(i);
      fish->CheckDie(stepShark_);
      fish->CheckDieAi(*aiPositions_);
      if (fish->isDie) step_.Leave(i);
    }
  });
  EndStep();
}

void BoidsManager::RemoveBoid(Boid* boid) {
  auto it = std::find(boids.begin(), boids.end(), boid);
  if (it == boids.end()) return;
  boid->ResetResourse();
  boids.erase(it);
}
