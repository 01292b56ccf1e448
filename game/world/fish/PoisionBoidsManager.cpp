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
  const float dt = engine::Time::deltaTime();
  const float neighbourSq = NeighborDistance * NeighborDistance;
  const size_t n = stepFish_.size();
  // Poison fish are never removed during a step: every fish of the arrays stays a neighbour.
  for (size_t i = 0; i < n; ++i) {
    const engine::Vector2 position = stepPositions_[i], velocity = stepVelocities_[i];
    // Separation from the other fish strictly within the radius, summed in list order.
    engine::Vector2 away;
    VisitNeighbourCandidates(i, [&](size_t j) {
      if (Near(j, position, neighbourSq)) away += Boid::SeparationFrom(position - stepPositions_[j]);
    });
    const engine::Vector2 s = Boid::SeekFrom(position, velocity, stepTarget_, SeekWeighs);
    engine::Vector2 v = velocity + (s + away * SeparationWeight) * Speed * dt;
    v = LimitTurn(i, Boid::LimitVelocity(v, MaxVelocty));
    if (stepStates_[i] == FishInStep::Swims) Move(i, v);
    // Almost every fish is out of every shark's reach, which the arrays tell; a fish in reach
    // is tested by its own checks (every shark in reach is bitten, the player first).
    if (!AnySharkInReach(stepPositions_[i], Boid::biteReachSq)) continue;
    Place(i);
    stepFish_[i]->BiteShark(stepShark_);
    stepFish_[i]->BiteAI(*aiPositions_);
  }
  EndStep();
}
