/*
 * Runs two single-instance panels that hide themselves on creation: a loading indicator and a
 * message box. Dialogue wires its buttons once in start(), and Show() then swaps the text, the
 * visible buttons and the callbacks for each message.
 */
#include "kit/core/Dialogue.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Quellio::Lumakit::Core {

void Loading::awake() {
  if (Instance) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  gameObject().setActive(false);
}

void Dialogue::awake() {
  if (Instance) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  gameObject().setActive(false);
}

void Dialogue::start() {
  if (Loading* loading = Loading::Instance.get()) loadingObj = &loading->gameObject();
  auto hideLoading = [this] {
    if (engine::GameObject* l = loadingObj.get()) l->setActive(false);
  };
  // Unlike No and OK, Yes leaves the loading object as it is. The listeners read the callback at
  // click time, so one registration serves later Show() calls.
  if (engine::Button* b = btnYes.get()) b->onClick.AddListener([this] {
      if (OnYes) OnYes();
    });
  if (engine::Button* b = btnNo.get()) b->onClick.AddListener([this, hideLoading] {
      hideLoading();
      if (OnNo) OnNo();
    });
  if (engine::Button* b = btnOK.get()) b->onClick.AddListener([this, hideLoading] {
      hideLoading();
      if (OnOK) OnOK();
    });
}

void Dialogue::Show(const std::string& msg, std::function<void()> onYes, std::function<void()> onNo,
                    std::function<void()> onOK) {
  if (engine::Text* t = txtMsg.get()) t->text = msg;
  // onYes alone picks the mode: with onNo but no onYes, only OK is shown.
  bool question = static_cast<bool>(onYes);
  if (engine::Button* b = btnYes.get()) b->gameObject().setActive(question);
  if (engine::Button* b = btnNo.get()) b->gameObject().setActive(question);
  if (engine::Button* b = btnOK.get()) b->gameObject().setActive(!question);
  // All three are replaced, even by empty ones, so a callback from an earlier message cannot fire.
  OnYes = std::move(onYes);
  OnNo = std::move(onNo);
  OnOK = std::move(onOK);
  gameObject().setActive(true);
}

}  // namespace Quellio::Lumakit::Core
