/*
 * Runs a message box whose close button and title label are looked up by path in its template.
 * OpenPopup fills the title before the window shows, and both the button and Escape close it
 * through WindowMgr.
 */
#include "game/screens/UIPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/shell/WindowMgr.h"

void UIPopup::InitCtrl() {
  BaseWindowWrapper<UIPopup>::InitCtrl();
  engine::Transform* closeAt = transform().find("popup/panel/close");
  close = closeAt ? closeAt->gameObject().getComponent<engine::Button>() : nullptr;
  if (engine::Button* b = close.get()) {
    b->onClick.AddListener([this] { Close(); });
  } else {
    engine::Log::Error("UIPopup: no button at popup/panel/close");
  }
  engine::Transform* titleAt = transform().find("popup/panel/title");
  titleText = titleAt ? titleAt->gameObject().getComponent<engine::Text>() : nullptr;
  if (!titleText) engine::Log::Error("UIPopup: no text label at popup/panel/title");
}

void UIPopup::OpenPopup(const std::string& text) {
  if (engine::Text* t = titleText.get()) t->text = text;
  WindowMgr::Instance().OpenWindow<UIPopup>();
}

void UIPopup::update() {
  if (!hasOpen || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  // Consumed before closing, so that the same press does not also reach the screen under the
  // pop-up. The hasOpen test above keeps a closed pop-up from taking the key.
  engine::Input::ConsumeKeyDown(engine::KeyCode::Escape);
  Close();
}

void UIPopup::Close() { WindowMgr::Instance().CloseWindow<UIPopup>(); }
