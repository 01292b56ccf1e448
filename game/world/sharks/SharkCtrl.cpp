/*
 * Turns the Init, ResetResource and Continue broadcasts into calls on one pooled shark, held
 * weakly. Init fetches that shark and enters its record in the ranking; steps and revives then
 * reach it until ResetResource lets it go. With no shark held, those calls do nothing.
 */
#include "game/world/sharks/SharkCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"

void SharkCtrl::awake() {
  SingletonComponent<SharkCtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &SharkCtrl::Init));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, &SharkCtrl::ResetResource));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &SharkCtrl::Continue));
}

void SharkCtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &SharkCtrl::Init));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &SharkCtrl::ResetResource));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &SharkCtrl::Continue));
}

void SharkCtrl::OnUpdate() {
  if (SharkProxy* shark = _SharkProxy.get()) shark->OnUpdate();
}

void SharkCtrl::Init(const MsgArgs&) {
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* go = pool ? pool->GetObj(sharkPath) : nullptr;
  SharkProxy* shark = go ? go->getComponent<SharkProxy>() : nullptr;
  // Stored even when null, so a failed fetch does not leave the previous match's shark being
  // updated.
  _SharkProxy = shark;
  if (!shark) {
    engine::Log::Error(std::string("No player's shark from the pool key ") + sharkPath);
    return;
  }
  shark->Init();

  // Cached at the first set-up rather than at creation: a duplicate controller, which destroys
  // itself at creation, must not leave a ranking object behind.
  if (!_rankCtrl) _rankCtrl = RankCtrl::Instance();
  if (RankCtrl* rank = _rankCtrl.get()) {
    SharkStatistics* stats = shark->_Statistics();
    rank->_PlayerStatistic = stats;
    // Appends without looking for a duplicate, so the list must have been emptied by
    // RankCtrl::Init earlier in the same set-up.
    if (stats) rank->_Statistics.emplace_back(stats);
  }
  _ReviveCount = 0;
}

void SharkCtrl::ResetResource(const MsgArgs&) {
  if (SharkProxy* shark = _SharkProxy.get()) shark->ResetResource();
  // Dropped because the object goes back to the pool and may still exist there; the weak reference
  // alone would not turn null.
  _SharkProxy = nullptr;
}

void SharkCtrl::Continue(const MsgArgs&) {
  if (SharkProxy* shark = _SharkProxy.get()) shark->Continue();
}
