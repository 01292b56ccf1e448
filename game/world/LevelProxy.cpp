#include "game/world/LevelProxy.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/shell/ObjectPool.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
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
  if (!prewarmed_) PrewarmFish();
  chunkPositions_.clear();
  for (const BoidsChunk* chunk : _BoidsChunks) chunkPositions_.push_back(chunk->transform().position());
  if (engine::Transform* floor = map.get()) {
    engine::Vector3 p = floor->localPosition();
    p.x = engine::Random::Range(minMapX, maxMapX);
    floor->setLocalPosition(p);
  }
}

void LevelProxy::PrewarmFish() {
  prewarmed_ = true;
  ObjectPool* pool = ObjectPool::Instance.get();
  if (!pool) return;
  // A school holds at most maxBois + maxSpawn - 2 fish (one batch past its bound). Ordinary
  // fish are of eight kinds drawn evenly: half again the even share covers the peaks of a kind.
  int ordinary = 0, poison = 0;
  for (BoidsChunk* chunk : _BoidsChunks) {
    for (BoidsManager* school : chunk->_BoidsManagers) {
      const int most = std::max(0, school->maxBois + school->maxSpawn - 2);
      (dynamic_cast<PoisionBoidsManager*>(school) ? poison : ordinary) += most;
    }
  }
  for (int kind = 0; kind < 8; ++kind) pool->Prewarm("Gameplay/Boid" + std::to_string(kind), ordinary * 3 / 16 + 1);
  if (poison > 0) pool->Prewarm("Gameplay/Boid8", poison);
}

void LevelProxy::OnUpdate() {
  _ActiveBoidChunks.clear();
  const SharkCtrl* ctrl = sharkCtrl.get();
  const SharkProxy* shark = ctrl ? ctrl->_SharkProxy.get() : nullptr;
  if (!shark) return;  // no player in the sea (or no Init yet): nothing near it to run
  // Nothing in a school's step moves the player's shark: one reading serves every chunk.
  const engine::Vector3 sharkPos = shark->transform().position();
  for (size_t i = 0; i < _BoidsChunks.size(); ++i) {
    BoidsChunk* chunk = _BoidsChunks[i];
    chunk->_IsActive = (chunkPositions_[i] - sharkPos).sqrMagnitude() < kChunkRadiusSq;
    if (!chunk->_IsActive) {
      // Far from the player its schools neither spawn nor steer, but an AI shark may reach
      // one of their fish, which is drawn: it eats it.
      for (BoidsManager* school : chunk->_BoidsManagers) school->EatStill();
      continue;
    }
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
