#include "game/world/sharks/SharkCtrl.h"

#include "game/shell/Send.h"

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

void SharkCtrl::OnUpdate() {}

void SharkCtrl::Init(const MsgArgs&) {}

void SharkCtrl::ResetResource(const MsgArgs&) {}

void SharkCtrl::Continue(const MsgArgs&) {}
