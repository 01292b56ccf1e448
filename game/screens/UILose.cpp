/*
 * Wires the loss screen's two buttons: both swap this window for the HUD, but one resets and
 * starts a new match while the other only broadcasts a continue.
 */
#include "game/screens/UILose.h"

#include "engine/ui/Button.h"
#include "game/screens/UIIngame.h"
#include "game/shell/Launch.h"
#include "game/shell/Send.h"
#include "game/shell/WindowMgr.h"

void UILose::InitCtrl() {
  BaseWindowWrapper<UILose>::InitCtrl();
  if (engine::Button* b = _replayBtn.get()) b->onClick.AddListener([this] { ReplayBtn(); });
  if (engine::Button* b = _continueBtn.get()) b->onClick.AddListener([this] { ContinueBtn(); });
}

void UILose::ReplayBtn() {
  Send::SendMsg(SendType::ResetResource, EmptyArgs());
  WindowMgr::Instance().CloseWindow<UILose>();
  WindowMgr::Instance().OpenWindow<UIIngame>();
  Launch::NewMatch();
}

void UILose::ContinueBtn() {
  WindowMgr::Instance().CloseWindow<UILose>();
  WindowMgr::Instance().OpenWindow<UIIngame>();
  // UIIngame registers for this message in its InitCtrl, so the HUD is opened before it goes out.
  Send::SendMsg(SendType::Continue, EmptyArgs());
}
