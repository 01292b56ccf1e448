#include "game/world/fish/PoisionBoidsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/shell/ObjectPool.h"
#include "game/world/fish/Boid.h"

namespace {

constexpr const char* kPoisonFishKey = "Gameplay/Boid8";
// The swarm starts within a sixth of the school's half-width around its spawn point.
constexpr float kSwarmFraction = 6;

}  // namespace

void PoisionBoidsManager::Spawn() {
  if (static_cast<int>(boids.size()) >= maxBois) return;
  ObjectPool* pool = ObjectPool::Instance.get();
  if (!pool) return;

  const int n = engine::Random::Range(minSpawn, maxSpawn);
  const engine::Transform* origin = spawnPos ? spawnPos.get() : &transform();
  const engine::Vector2 p = origin->position().xy();
  const float radius = widthSpawn / kSwarmFraction;
  ReadArena();  // a fish spawned past the arena's edge is hidden from its first frame
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = pool->GetObj(kPoisonFishKey);
    if (!go) continue;  // the pool has reported the missing template
    Boid* boid = go->getComponent<Boid>();
    if (!boid) {
      engine::Log::Error("The fish template " + go->name + " has no Boid");
      pool->Reclaim(go);
      continue;
    }
    const engine::Vector3 u = engine::Random::onUnitSphere();
    const engine::Vector2 pos{p.x + u.x * radius, p.y + u.y * radius};
    boid->Init(this);
    boid->UpdateBoid(pos, go->transform().right().xy());
    boids.push_back(boid);
  }
}

void PoisionBoidsManager::ControlBoids() {
  if (!BeginStep()) return;
  // The settings and the arrays' storage as locals, as in the ordinary step.
  const StepSettings set = Settings();
  const size_t n = step_.size();
  Boid* const* const fishes = step_.fish.data();
  float* const xs = step_.x;
  float* const ys = step_.y;
  float* const vxs = step_.vx;
  float* const vys = step_.vy;
  FishInStep* const states = step_.state.data();
  const bool anySharkNear = !stepSharks_.empty();
  // Poison fish are never removed during a step: every fish of the arrays stays a neighbour.
  step_.WithSearch([&](auto search) {
    for (size_t i = 0; i < n; ++i) {
      const engine::Vector2 position{xs[i], ys[i]}, velocity{vxs[i], vys[i]};
      // Separation from the other fish strictly within the radius, summed in list order.
      engine::Vector2 away;
      step_.VisitNeighbours(search, i, set.neighbourSq, [&](size_t j) {
        away += Boid::SeparationFrom(position - engine::Vector2{xs[j], ys[j]});
      });
      const engine::Vector2 s = Boid::SeekFrom(position, velocity, set.target, set.seekWeight);
      engine::Vector2 v = velocity + (s + away * set.separationWeight) * set.speed * set.dt;
      v = Turn(set, *fishes[i], velocity, Boid::LimitVelocity(v, set.maxVelocity));
      if (states[i] == FishInStep::Swims) {
        xs[i] += v.x;
        ys[i] += v.y;
        vxs[i] = v.x;
        vys[i] = v.y;
        states[i] = FishInStep::Moved;
        if constexpr (decltype(search)::value) step_.Follow(i);
      }
      // Almost every fish is out of every shark's reach, which the arrays tell; a fish in reach
      // is tested by its own checks (every shark in reach is bitten, the player first).
      if (!anySharkNear || !AnySharkInReach(i, Boid::biteReachSq)) continue;
      Place(i);
      fishes[i]->BiteShark(stepShark_);
      fishes[i]->BiteAI(*aiPositions_);
    }
  });
  EndStep();
}
