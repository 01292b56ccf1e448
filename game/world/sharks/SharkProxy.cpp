#include "game/world/sharks/SharkProxy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Rigidbody.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Trig.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Animator.h"
#include "engine/render/MaterialTweens.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Joystick.h"
#include "game/data/SongCtrl.h"
#include "game/screens/NameUIProxy.h"
#include "game/screens/UIIngame.h"
#include "game/shell/ObjectPool.h"
#include "game/world/CameraCtrl.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkStatistics.h"

namespace {

constexpr float kStickDeadSq = 0.0001f;
// Contact with an AI shark's centre point, squared: within 2.2 units, in three dimensions.
constexpr float kEatAiDistanceSq = 4.84f;
constexpr int kAiSharkExp = 16;
constexpr int kPoisonExp = -2;
constexpr float kAttackLock = 0.5f;
constexpr float kBloodChance = 0.3f;
constexpr float kLooseBloodChance = 0.1f;
// Blood bursts taken from the pool stay on the shark they last bled on; room for this many is made
// when the shark wakes, so a bite in play does not grow its list of children.
constexpr int kBloodBurstRoom = 8;
constexpr float kFlashHalfCycle = 0.075f;
constexpr int kFlashLoops = 10;
constexpr float kStunTime = 0.75f;
constexpr float kPoisonImmuneUntil = 1.25f;
constexpr const char* kColorKey = "_Color";
// How often the events file gets the player's position, in match seconds: fine enough to follow
// a steer of a fraction of a second, a few hundred lines a match.
constexpr float kPositionReportInterval = 0.2f;

// The HUD may be missing (tests, a failed window load): every call to it goes through this.
UIIngame* Hud() { return BaseWindowWrapper<UIIngame>::Instance(); }

engine::Joystick* HudJoystick() {
  UIIngame* hud = Hud();
  return hud ? hud->_Joystick() : nullptr;
}

}  // namespace

void SharkProxy::awake() {
  _statictis = gameObject().getComponent<SharkStatistics>();
  engine::Transform* anchor = _bloodPos.get();
  (anchor ? anchor : &transform())->reserveChildren(kBloodBurstRoom);
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* label = pool ? pool->GetObj(nameUIPath) : nullptr;
  nameUIProxy = label ? label->getComponent<NameUIProxy>() : nullptr;
  if (!nameUIProxy) engine::Log::Error(std::string("No level label from the pool key ") + nameUIPath);
}

float SharkProxy::CameraDistanceFor(float scale) const {
  float t = engine::Mathf::Clamp01((scale - minScale) / (maxScale - minScale));
  return minSizeCam + (maxSizeCam - minSizeCam) * t;
}

void SharkProxy::Init() {
  isInitLimit = false;
  isPoision = false;
  isCanPoision = true;
  _Kill = 0;
  positionReportIn = 0;

  engine::Transform& self = transform();
  self.setPosition(startPosition);
  self.setLocalEulerAngles(rightDir);
  CameraCtrl::Instance()->InitCamera(&self, &self, 0);

  _Joysitck = HudJoystick();
  levelCtrl = LevelCtrl::Instance();
  aiCtrl = AICtrl::Instance();

  LevelProxy* level = levelCtrl ? levelCtrl->_LevelProxy() : nullptr;
  if (!isInitLimit && level) {
    isInitLimit = true;
    const engine::Rect& limit = level->_Limit();
    rightLimit = limit.xMax();
    leftLimit = limit.xMin();
    topLimit = limit.yMax();
    botLimit = limit.yMin();
  }

  SharkStatistics* stats = _statictis.get();
  if (!stats) {
    engine::Log::Error("The player's shark has no SharkStatistics: " + gameObject().name);
    return;
  }
  stats->Init("");

  // Activated first: a shark whose template is inactive takes its label when it is created.
  gameObject().setActive(true);
  const float p = stats->PercentExp();
  if (NameUIProxy* label = nameUIProxy.get()) {
    label->gameObject().setActive(true);
    label->SetLevel(stats->_Level);
    label->SetExp(p);
  }
  const float scale = engine::Mathf::Lerp(stats->CurSize(), stats->NextSize(), p);
  self.setLocalScale(engine::Vector3::one() * scale);
  CameraCtrl::Instance()->SetDistance(0, CameraDistanceFor(scale));

  if (engine::Animator* anim = _anim.get()) anim->Play("idle");
  if (engine::MeshRenderer* body = _renderer.get(); body && aiCtrl) {
    // The body's own copy is made now and kept aside, so that its first red flash in play
    // reuses it instead of allocating one.
    body->setMaterial(aiCtrl->_SharkDefaultMat());
    (void)body->material();
    body->setMaterial(aiCtrl->_SharkDefaultMat());
  }
  StopDeathEffect();
}

void SharkProxy::OnUpdate() {
  if (!_Joysitck) _Joysitck = HudJoystick();
  engine::Joystick* stick = _Joysitck.get();
  engine::Rigidbody* body = _rig.get();

  if (!isPoision && stick && body) {
    const float dt = engine::Time::fixedDeltaTime();
    const engine::Vector2 dir = stick->Direction();
    if (dir.sqrMagnitude() >= kStickDeadSq) {
      engine::Quaternion to = engine::Quaternion::LookRotation({dir.x, dir.y, 0}, engine::Vector3::up());
      body->setRotation(engine::Quaternion::Lerp(body->rotation(), to, 1 - engine::Trig::Exp(-_speedRot * dt)));
    }

    // A move that would cross an edge stops on it; a shark already outside is only pulled onto
    // the edge when it moves further out.
    const engine::Vector3 pos = body->position();
    float mx = stick->Horizontal() * _speed * dt;
    float my = stick->Vertical() * _speed * dt;
    if (mx > 0 && pos.x + mx >= rightLimit) {
      mx = rightLimit - pos.x;
    } else if (mx < 0 && pos.x + mx <= leftLimit) {
      mx = leftLimit - pos.x;
    }
    if (my > 0 && pos.y + my >= topLimit) {
      my = topLimit - pos.y;
    } else if (my < 0 && pos.y + my <= botLimit) {
      my = botLimit - pos.y;
    }
    body->MovePosition({pos.x + mx, pos.y + my, pos.z});
  }
  ReportPosition();

  if (NameUIProxy* label = nameUIProxy.get()) {
    engine::Transform* anchor = _namePos.get();
    label->OnUpdate(anchor ? *anchor : transform());
  }
  CheckDieVsAi();
}

void SharkProxy::ReportPosition() {
  if (!engine::EventLog::enabled()) return;
  const float dt = engine::Time::fixedDeltaTime();
  // Half a step of slack: an interval of whole steps must not slip by one on rounding.
  const bool due = positionReportIn <= dt / 2;
  positionReportIn -= dt;
  if (!due) return;
  positionReportIn += kPositionReportInterval;
  const engine::Rigidbody* body = _rig.get();
  const engine::Vector3 pos = body ? body->position() : transform().position();
  const engine::Vector3 facing = (body ? body->rotation() : transform().rotation()) * engine::Vector3::forward();
  engine::EventLog::Write("player", {{"x", pos.x}, {"y", pos.y}, {"facing_x", facing.x}, {"facing_y", facing.y}});
}

void SharkProxy::CheckDieVsAi() {
  AICtrl* ai = aiCtrl.get();
  SharkStatistics* stats = _statictis.get();
  if (!ai || !stats) return;
  const engine::Vector3 pos = transform().position();
  // Last to first, each compared with the points raised by the kills before it in this step.
  for (size_t i = ai->_AIProxies.size(); i-- > 0;) {
    AIProxy* rival = ai->_AIProxies[i];
    if (!rival || rival->_IsDie) continue;
    engine::Transform* center = rival->_CenterTrf();
    SharkStatistics* rivalStats = rival->_Statictis();
    if (!center || !rivalStats) continue;
    if ((center->position() - pos).sqrMagnitude() > kEatAiDistanceSq || stats->_Point < rivalStats->_Point + rival->killMargin)
      continue;

    if (engine::Animator* anim = _anim.get()) anim->Play("attack");
    rival->ShowBlood();
    ShowBlood();
    rival->Die();
    if (engine::EventLog::enabled()) {
      engine::EventLog::Write("kill", {{"eater", stats->_Name},
                                        {"eaten", rivalStats->_Name},
                                        {"eater_slot", stats->slot},
                                        {"eaten_slot", rivalStats->slot}});
    }
    SharkIncreasePoint(kAiSharkExp);
    ++_Kill;
    engine::Haptics::Vibrate();
    if (UIIngame* hud = Hud()) hud->SetKill(_Kill);
  }
}

void SharkProxy::Attack(Boid* boid) {
  if (!isAttacking) {
    isAttacking = true;
    if (engine::Animator* anim = _anim.get()) anim->Play("attack");
    if (engine::Random::value() <= kBloodChance) ShowBlood();
    engine::Tweens::DelayedCall(kAttackLock, [this] { isAttacking = false; }).setTarget(this);
  }
  // A second, independent draw: sometimes a little blood stays behind where the fish was.
  if (engine::Random::value() <= kLooseBloodChance) {
    ObjectPool* pool = ObjectPool::Instance.get();
    if (engine::GameObject* blood = pool ? pool->GetObj(bloodVfxPath) : nullptr) {
      if (boid) blood->transform().setPosition(boid->transform().position());
      blood->setActive(true);
    }
  }
  BoidStatitics* fish = boid ? boid->statistic.get() : nullptr;
  SharkIncreasePoint(fish ? fish->_EXP() : 0);
}

void SharkProxy::SharkIncreasePoint(int exp) {
  SharkStatistics* stats = _statictis.get();
  if (!stats) return;
  // The bar shows the progress read before a level-up (full at the moment of the level-up).
  const float p = static_cast<float>(std::max(0, stats->_Exp + exp)) / static_cast<float>(stats->NextExp());
  bool levelUp = false;
  const float scale = stats->Grow(exp, &levelUp);
  transform().setLocalScale(engine::Vector3::one() * scale);
  NameUIProxy* label = nameUIProxy.get();
  if (label) label->SetExp(p);
  CameraCtrl::Instance()->SetDistance(0, CameraDistanceFor(scale));

  if (levelUp) {
    if (label) label->SetLevel(stats->_Level);
    if (engine::EventLog::enabled()) {
      engine::EventLog::Write("levelup",
                              {{"name", stats->_Name}, {"level", stats->_Level}, {"points", stats->_Point}});
    }
    // From level 3 on, each level-up starts the next music layer, up to the fourth.
    SongCtrl::Instance()->OnPlayerLevelUp(stats->_Level);
  }
  if (UIIngame* hud = Hud()) hud->UpdateRank();
}

void SharkProxy::Poison() {
  if (!isCanPoision || isPoision) return;
  engine::Haptics::Vibrate();
  if (engine::MeshRenderer* body = _renderer.get()) {
    // Ten half-cycles there and back end on the colour the flash started from.
    engine::MaterialTweens::ColorTo(*body, kColorKey, engine::Color::red(), kFlashHalfCycle)
        .setLoops(kFlashLoops, engine::LoopType::Yoyo)
        .setUnscaled();
  }
  if (engine::Animator* anim = _anim.get()) anim->Play("poision");
  isPoision = true;
  isCanPoision = false;
  engine::Tweens::DelayedCall(kStunTime, [this] { isPoision = false; }).setTarget(this);
  engine::Tweens::DelayedCall(kPoisonImmuneUntil, [this] { isCanPoision = true; }).setTarget(this);
  SharkIncreasePoint(kPoisonExp);
}

void SharkProxy::ShowBlood() {
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* blood = pool ? pool->GetObj(bloodVfxPath) : nullptr;
  if (!blood) return;
  engine::Transform* anchor = _bloodPos.get();
  blood->transform().setParent(anchor ? anchor : &transform(), false);
  blood->transform().setLocalPosition(engine::Vector3::zero());
  blood->setActive(true);
}

void SharkProxy::DieEfx() {
  engine::Transform& self = transform();
  rotTw = engine::Tweens::Rotate(self, rightDir, 1).setUnscaled();
  moveTw = engine::Tweens::MoveY(self, self.position().y - 10, 2).setUnscaled();
  delayTw = engine::Tweens::DelayedCall(1, [this] {
              engine::MeshRenderer* body = _renderer.get();
              AICtrl* ai = AICtrl::Instance();
              if (!body) return;
              body->setMaterial(ai->_SharkDieMat());
              body->material().SetFloat(dissovleKey, 0.2f);
              disTw = engine::MaterialTweens::FloatTo(*body, dissovleKey, 1, 5).setUnscaled();
            }).setTarget(this);
}

void SharkProxy::Continue() {
  StopDeathEffect();
  if (engine::MeshRenderer* body = _renderer.get()) body->setMaterial(AICtrl::Instance()->_SharkDefaultMat());
  transform().setLocalEulerAngles(rightDir);
  if (engine::Animator* anim = _anim.get()) anim->Play("idle");
}

void SharkProxy::ResetResource() {
  // The label waits with the shark: nothing floats in the sea between two matches.
  if (NameUIProxy* label = nameUIProxy.get()) label->gameObject().setActive(false);
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Reclaim(&gameObject());
}

void SharkProxy::StopDeathEffect() {
  rotTw.kill();
  moveTw.kill();
  disTw.kill();
  delayTw.kill();
}
