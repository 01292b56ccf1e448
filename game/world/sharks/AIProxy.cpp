#include "game/world/sharks/AIProxy.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Trig.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Animator.h"
#include "engine/render/MaterialTweens.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/screens/UIIngame.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"
#include "game/world/sharks/SkinProxy.h"

namespace {

using engine::Vector3;

// Blood bursts taken from the pool stay on the shark they last bled on; room for this many is made
// when the shark wakes, so a bite in play does not grow its list of children.
constexpr int kBloodBurstRoom = 8;
// The label shows while the player is between 7.5 and 50 units away.
constexpr float kNameShowMinSq = 7.5f * 7.5f;
constexpr float kNameShowMaxSq = 50.0f * 50.0f;
// Engages the player within 4 units; stays engaged within a radius redrawn in [6, 11] each step.
constexpr float kEngageSq = 4.0f * 4.0f;
constexpr float kEngagedMin = 6, kEngagedMax = 11;
constexpr float kEatFishSq = 2.0f * 2.0f;
constexpr float kEatPlayerSq = 1.5f * 1.5f;

// The skin keys, built once so that a match set-up builds no strings.
const std::array<std::string, AIProxy::numberSkin>& SkinKeys() {
  static const std::array<std::string, AIProxy::numberSkin> keys = [] {
    std::array<std::string, AIProxy::numberSkin> k;
    for (int i = 0; i < AIProxy::numberSkin; ++i)
      k[static_cast<size_t>(i)] = AIProxy::skinPath + std::to_string(i);
    return k;
  }();
  return keys;
}

// A vector of length 0.00001 or less counts as no direction.
Vector3 Normalised(Vector3 v) {
  const float m = v.magnitude();
  return m > 1e-5f ? v / m : Vector3::zero();
}

void SetShown(NameAIUIProxy* label, bool shown) {
  if (label && label->gameObject().activeSelf() != shown) label->gameObject().setActive(shown);
}

}  // namespace

engine::Animator* AIProxy::_Anim() const {
  SkinProxy* skin = _skinProxy.get();
  return skin ? skin->_Anim() : nullptr;
}

void AIProxy::awake() {
  transform().reserveChildren(kBloodBurstRoom);
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* label = pool ? pool->GetObj(nameUIPath) : nullptr;
  if (!label) return;  // the pool has reported the missing template; the shark goes unlabelled
  // The labels live on the HUD; without one (a world tested on its own) the label waits in the pool.
  if (UIIngame* hud = UIIngame::Instance()) label->transform().setParent(&hud->MarkerParent(), false);
  _nameAiUIProxy = label->getComponent<NameAIUIProxy>();
  label->setActive(false);
}

void AIProxy::Init(engine::Vector3 pos, engine::Color nameColor,
                   std::shared_ptr<const engine::Texture> texture, const std::string& name) {
  _isCanPoison = true;
  _isPoison = false;
  _levelCtrl = LevelCtrl::Instance();
  _aiCtrl = AICtrl::Instance();

  SharkStatistics* record = _statictis.get();
  if (!record) {
    // The template is broken; a shark without a record cannot take part in the ranking.
    engine::Log::Error("AIProxy without a SharkStatistics on " + gameObject().name);
    return;
  }
  record->_NameColor = nameColor;

  transform().setPosition(pos);
  gameObject().setActive(true);  // a first activation runs the creation hook, which takes the label
  _IsActive = false;

  if (LevelProxy* level = _levelCtrl ? _levelCtrl->_LevelProxy() : nullptr) {
    const engine::Rect& limit = level->_Limit();
    rightLimit = limit.xMax();
    leftLimit = limit.xMin();
    topLimit = limit.yMax();
    botLimit = limit.yMin();
  }

  _boidTarget = nullptr;
  _isAttacking = false;
  _isFlee = false;

  record->Init(name);
  record->_Name = name;
  const float size = record->CurSize();
  transform().setLocalScale({size, size, size});

  _rdPoint = engine::Random::Range(static_cast<int>(firstGainExp.x), static_cast<int>(firstGainExp.y));
  _rdTime = engine::Random::Range(firstGainAfter.x, firstGainAfter.y);
  _IsDie = false;

  if (NameAIUIProxy* label = _nameAiUIProxy.get()) {
    label->Init(nameColor, name);
    SetShown(label, false);
  }

  const int k = engine::Random::Range(0, numberSkin);
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* skin = pool ? pool->GetObj(SkinKeys()[static_cast<size_t>(k)]) : nullptr;
  _skinProxy = skin ? skin->getComponent<SkinProxy>() : nullptr;
  if (skin) {
    skin->transform().setParent(&transform(), false);
    if (SkinProxy* proxy = _skinProxy.get())
      proxy->Init(texture);
    else
      engine::Log::Error("Skin template without a SkinProxy: " + SkinKeys()[static_cast<size_t>(k)]);
    skin->setActive(true);
  }

  _reviveTime = engine::Random::Range(5.0f, 8.0f);
  _curSkinTexture = std::move(texture);
}

void AIProxy::OnUpdate() {
  if (_IsDie) {
    _cTimeRevive += engine::Time::fixedDeltaTime();
    if (_cTimeRevive >= _reviveTime) {
      _IsDie = false;
      if (SkinProxy* skin = _skinProxy.get()) skin->Revive(_curSkinTexture);
      if (engine::Animator* anim = _Anim()) anim->Play("idle");
    }
    return;
  }
  AIAutoIncreaseExp();
  if (!_IsActive) return;
  if (!_shark) _shark = SharkCtrl::Instance()->_SharkProxy;
  ShowNameAI();
  Move();
  CheckTargetDie();
  CheckPlayerDie();
}

void AIProxy::AIAutoIncreaseExp() {
  _cTimeExp += engine::Time::fixedDeltaTime();
  if (_cTimeExp < _rdTime) return;
  IncreaseExp(_rdPoint);
  _rdPoint = engine::Random::Range(static_cast<int>(gainExp.x), static_cast<int>(gainExp.y));
  _rdTime = engine::Random::Range(gainEvery.x, gainEvery.y);
  _cTimeExp = 0;
}

void AIProxy::ShowNameAI() {
  NameAIUIProxy* label = _nameAiUIProxy.get();
  if (!label) return;
  SharkProxy* player = _shark.get();
  const float q = player ? (player->transform().position() - transform().position()).sqrMagnitude() : 0.0f;
  if (player && q > kNameShowMinSq && q < kNameShowMaxSq) {
    SetShown(label, true);
    label->Aim(transform());
  } else {
    SetShown(label, false);
  }
}

void AIProxy::Move() {
  if (_isPoison) return;
  const float dt = engine::Time::fixedDeltaTime();
  engine::Transform& trf = transform();
  const Vector3 here = trf.position();

  SharkProxy* player = _shark.get();
  SharkStatistics* playerRecord = player ? player->_Statistics() : nullptr;
  SharkStatistics* record = _statictis.get();
  bool engaged = false;
  Vector3 playerPos;
  if (player && playerRecord && record) {
    playerPos = player->transform().position();
    const float q = (playerPos - here).sqrMagnitude();
    float radiusSq = kEngageSq;
    if (_isFlee) {
      const float r = engine::Random::Range(kEngagedMin, kEngagedMax);
      radiusSq = r * r;
    }
    engaged = q <= radiusSq;
  }
  _isFlee = engaged;

  Vector3 u = Vector3::zero();
  if (engaged) {
    // It chases a player it out-points by more than the kill margin and flees any other.
    u = record->_Point <= playerRecord->_Point + killMargin ? here - playerPos : playerPos - here;
  } else {
    if (!_boidTarget) RandomSmallFishPos();
    if (_boidTarget) {
      if (_boidTarget->isDie || !_boidTarget->IsShown())
        RandomSmallFishPos();  // stands still for this step
      else
        u = _boidTarget->transform().position() - here;
    }
  }
  u = Normalised(u);

  if (u.sqrMagnitude() >= 0.0001f) {
    const engine::Quaternion look = engine::Quaternion::LookRotation(u, Vector3::up());
    trf.setRotation(engine::Quaternion::Lerp(trf.rotation(), look, 1 - engine::Trig::Exp(-_speedRot * dt)));
  }

  // The same edge rule as the player's shark: a step that would reach an edge stops on it.
  float mx = u.x * _speed * dt;
  float my = u.y * _speed * dt;
  if (mx > 0 && here.x + mx >= rightLimit)
    mx = rightLimit - here.x;
  else if (mx < 0 && here.x + mx <= leftLimit)
    mx = leftLimit - here.x;
  if (my > 0 && here.y + my >= topLimit)
    my = topLimit - here.y;
  else if (my < 0 && here.y + my <= botLimit)
    my = botLimit - here.y;
  trf.setPosition({here.x + mx, here.y + my, here.z + u.z * _speed * dt});
}

void AIProxy::RandomSmallFishPos() {
  LevelProxy* level = _levelCtrl ? _levelCtrl->_LevelProxy() : nullptr;
  if (!level) return;
  const std::vector<BoidsChunk*>& chunks = level->_ActiveBoidChunks;
  if (chunks.empty()) return;
  BoidsChunk* chunk = chunks[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(chunks.size())))];
  if (!chunk || chunk->_BoidsManagers.empty()) return;

  // Uniform among the chunk's ordinary schools with a single draw: the same choice as drawing
  // schools until one is not poisonous, but a chunk of poison schools only ends without a target
  // instead of drawing for ever.
  const auto isOrdinary = [](const BoidsManager* school) {
    return school && dynamic_cast<const PoisionBoidsManager*>(school) == nullptr;
  };
  int ordinary = 0;
  for (const BoidsManager* school : chunk->_BoidsManagers) ordinary += isOrdinary(school) ? 1 : 0;
  if (ordinary == 0) return;
  int pick = engine::Random::Range(0, ordinary);
  BoidsManager* chosen = nullptr;
  for (BoidsManager* school : chunk->_BoidsManagers) {
    if (isOrdinary(school) && pick-- == 0) {
      chosen = school;
      break;
    }
  }
  if (chosen->boids.empty()) return;
  _boidTarget =
      chosen->boids[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(chosen->boids.size())))];
}

void AIProxy::CheckTargetDie() {
  Boid* fish = _boidTarget;
  if (!fish || fish->isDie || !fish->IsShown()) return;
  if ((transform().position() - fish->transform().position()).sqrMagnitude() >= kEatFishSq) return;
  Attack(fish);
  fish->RemoveBoid();
  // Kept as the target: Move picks the next fish at its next step.
  fish->isDie = true;
}

void AIProxy::CheckPlayerDie() {
  SharkProxy* player = _shark.get();
  SharkStatistics* playerRecord = player ? player->_Statistics() : nullptr;
  SharkStatistics* record = _statictis.get();
  AICtrl* ctrl = _aiCtrl ? _aiCtrl.get() : AICtrl::Instance();
  if (!playerRecord || !record || ctrl->_playerEaten) return;
  engine::Transform& trf = transform();
  const Vector3 toPlayer = player->transform().position() - trf.position();
  // Ties go to the AI here; the player's own test runs first in the step and reaches further.
  if (toPlayer.sqrMagnitude() > kEatPlayerSq || record->_Point < playerRecord->_Point + killMargin) return;

  if (toPlayer.sqrMagnitude() >= 0.0001f)
    trf.setRotation(engine::Quaternion::LookRotation(toPlayer.normalized(), Vector3::up()));
  engine::Haptics::Vibrate();
  if (engine::Animator* anim = _Anim()) anim->Play("attack");
  player->ShowBlood();
  if (engine::Animator* playerAnim = player->_Anim()) playerAnim->Play("die");
  ShowBlood();
  player->DieEfx();

  ctrl->_AIKillPlayer = this;
  ctrl->_playerEaten = true;
  if (engine::EventLog::enabled())
    engine::EventLog::Write("kill", {{"eater", record->_Name},
                                     {"eaten", playerRecord->_Name},
                                     {"eater_slot", record->slot},
                                     {"eaten_slot", playerRecord->slot}});
  Send::SendMsg(SendType::Lose, EmptyArgs());
}

void AIProxy::Attack(Boid* boid) {
  if (_IsDie || !boid) return;  // fish pass through a dead shark
  if (!_isAttacking) {
    if (engine::Random::value() <= 0.2f) ShowBlood();
    _isAttacking = true;
    if (engine::Animator* anim = _Anim()) anim->Play("attack");
    engine::Tweens::DelayedCall(0.5f, [this] { _isAttacking = false; }).setTarget(this);
  }
  BoidStatitics* value = boid->statistic.get();
  IncreaseExp(value ? value->_EXP() : 0);
}

void AIProxy::IncreaseExp(int exp) {
  SharkStatistics* record = _statictis.get();
  if (!record) return;
  bool leveledUp = false;
  const float scale = record->Grow(exp, &leveledUp);
  transform().setLocalScale({scale, scale, scale});
  if (leveledUp && engine::EventLog::enabled())
    engine::EventLog::Write("levelup",
                            {{"name", record->_Name}, {"level", record->_Level}, {"points", record->_Point}});
  if (UIIngame* hud = UIIngame::Instance()) hud->UpdateRank();
}

void AIProxy::Poison() {
  if (_IsDie || !_isCanPoison || _isPoison) return;
  IncreaseExp(-2);
  if (SkinProxy* skin = _skinProxy.get()) skin->Poison();
  if (engine::Animator* anim = _Anim()) anim->Play("poision");
  _isCanPoison = false;
  _isPoison = true;
  // Stunned for 0.75 s, then immune until 1.25 s after the bite.
  engine::Tweens::DelayedCall(0.75f, [this] { _isPoison = false; }).setTarget(this);
  engine::Tweens::DelayedCall(1.25f, [this] { _isCanPoison = true; }).setTarget(this);
}

void AIProxy::ShowBlood() {
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* blood = pool ? pool->GetObj(bloodVfxPath) : nullptr;
  if (!blood) return;
  blood->transform().setParent(&transform(), false);
  blood->transform().setLocalPosition(Vector3::zero());
  blood->setActive(true);
}

void AIProxy::Die() {
  if (_IsDie) return;
  if (engine::Animator* anim = _Anim()) anim->Play("die");
  _IsDie = true;
  _cTimeRevive = 0;
  DieEfx();
}

void AIProxy::DieEfx() {
  engine::Transform& trf = transform();
  engine::Tweens::Rotate(trf, rightDir, 1).setUnscaled();
  engine::Tweens::MoveY(trf, trf.position().y - 10, 2).setUnscaled();
  engine::Tweens::DelayedCall(1, [this] {
    SkinProxy* skin = _skinProxy.get();
    engine::MeshRenderer* renderer = skin ? skin->_Renderer() : nullptr;
    AICtrl* ctrl = _aiCtrl ? _aiCtrl.get() : AICtrl::Instance();
    if (!renderer) return;
    renderer->setMaterial(ctrl->_SharkDieMat());
    renderer->material().SetFloat(dissovleKey, 0.2f);
    engine::MaterialTweens::FloatTo(*renderer, dissovleKey, 1, 3).setUnscaled();
  }).setTarget(this);
}

void AIProxy::ResetResource() {
  // A death effect or a poison timer still running would reach into the next match (and the
  // skin may go to another shark), so they end with the match.
  engine::Tweens::KillTweensOf(static_cast<const engine::Object*>(this));
  engine::Tweens::KillTweensOf(&transform());
  SkinProxy* skin = _skinProxy.get();
  if (engine::MeshRenderer* renderer = skin ? skin->_Renderer() : nullptr)
    engine::Tweens::KillTweensOf(renderer);

  ObjectPool* pool = ObjectPool::Instance.get();
  if (pool) pool->Reclaim(&gameObject());
  SetShown(_nameAiUIProxy.get(), false);
  if (skin) {
    skin->ResetResouces();
    if (pool) pool->Reclaim(&skin->gameObject());
  }
  _skinProxy.reset();
  _boidTarget = nullptr;
}
