#include "game/world/LevelProxy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/shell/ObjectPool.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"

namespace {

// Chunks within 90 units of the player's shark run; schools within 40 units steer (squared).
constexpr float kChunkRadiusSq = 8100;
constexpr float kSchoolRadiusSq = 1600;

}  // namespace

void LevelProxy::awake() {
  _BoidsChunks.clear();
  gameObject().getComponentsInChildren<BoidsChunk>(_BoidsChunks);
  _ActiveBoidChunks.clear();
  // At most every chunk is active: the first frames of play then allocate nothing.
  _ActiveBoidChunks.reserve(_BoidsChunks.size());
}

void LevelProxy::Init() {
  gameObject().setActive(true);
  for (BoidsChunk* chunk : _BoidsChunks) {
    chunk->Init();
    for (BoidsManager* school : chunk->_BoidsManagers) school->Init();
  }
  sharkCtrl = SharkCtrl::Instance();
  if (engine::Transform* floor = map.get()) {
    engine::Vector3 p = floor->localPosition();
    p.x = engine::Random::Range(minMapX, maxMapX);
    floor->setLocalPosition(p);
  }
}

void LevelProxy::OnUpdate() {
  _ActiveBoidChunks.clear();
  const SharkCtrl* ctrl = sharkCtrl.get();
  const SharkProxy* shark = ctrl ? ctrl->_SharkProxy.get() : nullptr;
  if (!shark) return;  // no player in the sea: nothing near it to run
  for (BoidsChunk* chunk : _BoidsChunks) {
    const engine::Vector3 sharkPos = shark->transform().position();
    chunk->_IsActive = (chunk->transform().position() - sharkPos).sqrMagnitude() < kChunkRadiusSq;
    if (!chunk->_IsActive) continue;
    for (BoidsManager* school : chunk->_BoidsManagers) {
      school->IsActive = (school->transform().position() - sharkPos).sqrMagnitude() < kSchoolRadiusSq;
      school->OnUpdate();
    }
    _ActiveBoidChunks.push_back(chunk);
  }
}

void LevelProxy::ResetResource() {
  for (BoidsChunk* chunk : _BoidsChunks) {
    for (BoidsManager* school : chunk->_BoidsManagers) {
      for (Boid* fish : school->boids) fish->ResetResourse();
    }
  }
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Reclaim(&gameObject());
}
