#pragma once
#include <string>

#include "engine/core/Object.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

/// A message box with a title and a close button.
class UIPopup : public BaseWindowWrapper<UIPopup> {
 public:
  engine::Weak<engine::Button> close;
  engine::Weak<engine::Text> titleText;

  void InitCtrl() override;
  /// Shows `text` as the title and opens the pop-up.
  void OpenPopup(const std::string& text);
  void Close();

 protected:
  /// Escape or a pad's B closes it, before the screen under it sees the press.
  void update() override;
};
