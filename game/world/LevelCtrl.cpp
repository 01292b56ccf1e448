#include "game/world/LevelCtrl.h"

#include "game/shell/Send.h"

void LevelCtrl::awake() {
  SingletonComponent<LevelCtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &LevelCtrl::Init));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, &LevelCtrl::ResetResource));
}

void LevelCtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &LevelCtrl::Init));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &LevelCtrl::ResetResource));
}

void LevelCtrl::OnUpdate() {}

void LevelCtrl::Init(const MsgArgs&) {}

void LevelCtrl::ResetResource(const MsgArgs&) {}
