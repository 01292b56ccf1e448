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
  engine::Vector2 sharkPos, targetPos;
  if (!BeginStep(sharkPos, targetPos)) return;
  ReadAiPositions();
  const float dt = engine::Time::deltaTime();
  // Poison fish are never removed during a step, so plain iteration is safe.
  for (Boid* boid : boids) {
    boid->UpdateNeighbors(boids, NeighborDistance);
    const engine::Vector2 s = boid->Seek(targetPos, SeekWeighs);
    const engine::Vector2 sep = boid->Separation(SeparationWeight);
    engine::Vector2 v = boid->velocity + (s + sep) * Speed * dt;
    v = Boid::LimitVelocity(v, MaxVelocty);
    v = boid->LimitRotation(v, MaxRotationAngle, MaxVelocty);
    boid->UpdateBoid(boid->position + v, v);
    boid->BiteShark(sharkPos);
    boid->BiteAI(aiPositions_);
  }
}
