/*
 * Gives one fish its set-up at spawn, its steering terms and its contact tests with sharks. A
 * school calls Init, then places the fish with UpdateBoid, and tests contact after placement
 * because the tests read the stored position. An eaten fish is reported to the shark, leaves its
 * school's list and goes back to the pool, so a loop over that list must expect it to shrink. The
 * steering methods pass the fish's own fields to the static rules in the header, which the
 * school's array step uses too.
 */
#include "game/world/fish/Boid.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/shell/ObjectPool.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/StarRenderer.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"

namespace {

constexpr size_t kTypicalSchoolCapacity = 16;

// Drops z, so a shark and a fish that differ only in depth are at distance zero.
engine::Vector2 PlanePosition(const engine::Transform& t) { return t.position().xy(); }

}  // namespace

void Boid::awake() {
  engine::Transform& t = transform();
  self_ = &t;
  position = t.position().xy();
  velocity = t.forward().xy();
  statistic = gameObject().getComponent<BoidStatitics>();
  // A school with the default settings holds at most 13 fish; making room when the fish is made
  // keeps its first steering step in a match from allocating.
  neighbors.reserve(kTypicalSchoolCapacity);
}

// Activation comes first because awake, which finds the statistic, may not have run on a new fish.
// isDie must be cleared before the school's first UpdateBoid, which ignores a dead fish.
void Boid::Init(BoidsManager* _own) {
  gameObject().setActive(true);
  if (BoidStatitics* stat = statistic.get()) {
    // The upper bound is exclusive, matching the four entries of both tables. One index serves
    // both: 2 gives scale 1.5 and 3 experience.
    const int i = engine::Random::Range(0, 4);
    transform().setLocalScale(engine::Vector3::one() * size[i]);
    stat->Set_EXP(expes[i]);
  }
  own = _own;
  isDie = false;
  _aiCtrl = AICtrl::Instance();
  if (StarRenderer* star = _starRenderer.get()) star->Init();
}

void Boid::HideBeyondArena(engine::Vector2 pos) {
  StarRenderer* body = _starRenderer.get();
  // Flips the body only when its state disagrees with the arena test, so a fish that stays on one
  // side costs no setActive call.
  if (body && body->gameObject().activeSelf() != own->InArena(pos)) body->gameObject().setActive(!body->gameObject().activeSelf());
}

void Boid::UpdateNeighbors(const std::vector<Boid*>& boids, float dst) {
  neighbors.clear();
  // Room for the whole school at its list's capacity, which stops growing after a school's first
  // batches: a pooled fish moving between schools of different sizes allocates only once.
  if (neighbors.capacity() < boids.capacity()) neighbors.reserve(boids.capacity());
  const float dstSq = dst * dst;
  for (Boid* other : boids) {
    if (other == this) continue;
    // A live fish's object sits at its `position` (UpdateBoid places it there), so the stored
    // position stands for the object's without walking its transform.
    if ((other->position - position).sqrMagnitude() < dstSq) neighbors.push_back(other);
  }
}

engine::Vector2 Boid::Seek(const engine::Transform& target, float weight) const {
  return Seek(PlanePosition(target), weight);
}

engine::Vector2 Boid::Seek(engine::Vector2 target, float weight) const {
  return SeekFrom(position, velocity, target, weight);
}

engine::Vector2 Boid::Flee(const engine::Transform& target, float weight) const {
  return Flee(PlanePosition(target), weight);
}

engine::Vector2 Boid::Flee(engine::Vector2 target, float weight) const {
  return FleeFrom(position, velocity, target, weight);
}

engine::Vector2 Boid::SeekFlee(const engine::Transform& targetFlee, const engine::Transform& target, float weight) {
  return SeekFlee(PlanePosition(targetFlee), PlanePosition(target), weight);
}

// Not const, because the rule updates isFlee. At 5 units from the shark a fish already fleeing
// goes on fleeing, while one that was seeking still seeks.
engine::Vector2 Boid::SeekFlee(engine::Vector2 fleeFrom, engine::Vector2 target, float weight) {
  return SeekFleeFrom(position, velocity, isFlee, fleeFrom, target, weight);
}

// Each share is a unit vector over the squared distance, so a neighbour 2 units away adds 0.25 and
// one at 0.5 adds 4. Needs UpdateNeighbors to have run for the current positions.
engine::Vector2 Boid::Separation(float weight) const {
  engine::Vector2 sum;
  for (const Boid* other : neighbors) sum += SeparationFrom(position - other->position);
  return sum * weight;
}

engine::Vector2 Boid::Alignment(float weight) const {
  engine::Vector2 sum;
  for (const Boid* other : neighbors) sum += other->velocity;
  return AlignmentFrom(sum, neighbors.size(), velocity, weight);
}

engine::Vector2 Boid::LimitRotation(engine::Vector2 v, float maxAngle, float maxSpeed) const {
  return engine::Vector3::RotateTowards(engine::Vector3(velocity), engine::Vector3(v), maxAngle * degToRad, maxSpeed)
      .xy();
}

bool Boid::IsShown() const {
  const StarRenderer* body = _starRenderer.get();
  return !body || body->gameObject().activeSelf();
}

void Boid::CheckDie(const engine::Transform& target) { CheckDie(PlanePosition(target)); }

void Boid::CheckDie(engine::Vector2 shark) {
  if (isDie || !IsShown()) return;
  if (!InReach(shark, position, eatReachSq)) return;
  if (SharkProxy* player = SharkCtrl::Instance()->_SharkProxy.get()) player->Attack(this);
  if (own) own->RemoveBoid(this);
  // Written after the object went back to the pool, which keeps it alive. The flag makes a
  // following CheckDieAi return at once, so one fish feeds one shark.
  isDie = true;
}

void Boid::CheckDieAi() {
  if (isDie || !IsShown()) return;
  AICtrl* ai = _aiCtrl.get();
  if (!ai) return;
  for (AIProxy* shark : ai->_AIProxies) {
    if (!shark || shark->_IsDie) continue;
    if (!InReach(PlanePosition(shark->transform()), position, eatReachSq)) continue;
    shark->Attack(this);
    if (own) own->RemoveBoid(this);
    isDie = true;
    return;
  }
}

void Boid::CheckDieAi(const std::vector<engine::Vector2>& aiPositions) {
  if (isDie || !IsShown()) return;
  for (size_t i = 0; i < aiPositions.size(); ++i) {
    // Reach first: it reads the step's positions, while the controller and a shark's state are
    // loads further (and almost every fish is out of every shark's reach).
    if (!InReach(aiPositions[i], position, eatReachSq)) continue;
    AICtrl* ai = _aiCtrl.get();
    if (!ai) return;
    // Positions and sharks are matched by index, so the bound covers a list shorter than the
    // positions. A null or dead shark is passed over, and a later one in reach may still eat the
    // fish.
    AIProxy* shark = i < ai->_AIProxies.size() ? ai->_AIProxies[i] : nullptr;
    if (!shark || shark->_IsDie) continue;
    shark->Attack(this);
    if (own) own->RemoveBoid(this);
    isDie = true;
    return;
  }
}

void Boid::BiteShark(const engine::Transform& target) { BiteShark(PlanePosition(target)); }

// The fish stays in its school, so lasting contact calls Poison at every check. An offset of (1,
// 1) gives exactly 2 and counts.
void Boid::BiteShark(engine::Vector2 shark) {
  if (!IsShown() || !InReach(shark, position, biteReachSq)) return;
  if (SharkProxy* player = SharkCtrl::Instance()->_SharkProxy.get()) player->Poison();
}

void Boid::BiteAI() {
  AICtrl* ai = _aiCtrl.get();
  if (!ai || !IsShown()) return;
  for (AIProxy* shark : ai->_AIProxies) {
    if (!shark || shark->_IsDie) continue;
    if (InReach(PlanePosition(shark->transform()), position, biteReachSq)) shark->Poison();
  }
}

// Unlike eating, a bite does not end the loop: each live shark in reach is poisoned.
void Boid::BiteAI(const std::vector<engine::Vector2>& aiPositions) {
  if (!IsShown()) return;
  for (size_t i = 0; i < aiPositions.size(); ++i) {
    if (!InReach(aiPositions[i], position, biteReachSq)) continue;
    AICtrl* ai = _aiCtrl.get();
    if (!ai) return;
    AIProxy* shark = i < ai->_AIProxies.size() ? ai->_AIProxies[i] : nullptr;
    if (shark && !shark->_IsDie) shark->Poison();
  }
}

void Boid::RemoveBoid() {
  if (own) own->RemoveBoid(this);
}

// Leaves the school's list alone: BoidsManager::RemoveBoid erases the entry itself, and
// LevelProxy::ResetResource calls this while walking the list, which an erase would upset.
void Boid::ResetResourse() {
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Reclaim(&gameObject());
}
