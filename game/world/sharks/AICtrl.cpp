#include "game/world/sharks/AICtrl.h"

#include "game/shell/Send.h"

void AICtrl::awake() {
  SingletonComponent<AICtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::OnUpdate() {}

void AICtrl::Init(const MsgArgs&) {}

void AICtrl::Continue(const MsgArgs&) {}

void AICtrl::ResetResource(const MsgArgs&) {}
