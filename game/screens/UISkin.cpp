/*
 * Wires the button at skin/home to swap this window for the main screen; when the lookup fails, an
 * error is logged and HomeBtnOnclick stays unbound.
 */
#include "game/screens/UISkin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/screens/UIMain.h"
#include "game/shell/WindowMgr.h"

void UISkin::InitCtrl() {
  BaseWindowWrapper<UISkin>::InitCtrl();
  engine::Transform* homeAt = transform().find("skin/home");
  homeBtn = homeAt ? homeAt->gameObject().getComponent<engine::Button>() : nullptr;
  if (engine::Button* b = homeBtn.get()) {
    b->onClick.AddListener([this] { HomeBtnOnclick(); });
  } else {
    engine::Log::Error("UISkin: no button at skin/home");
  }
}

void UISkin::HomeBtnOnclick() {
  WindowMgr::Instance().CloseWindow<UISkin>();
  WindowMgr::Instance().OpenWindow<UIMain>();
}
