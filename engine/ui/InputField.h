#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Button.h"

namespace engine {

class Text;

/// A one-line text entry. A press focuses it; typed text goes in at the caret; Return or a
/// press elsewhere ends the edit. The label shows the text, the placeholder shows while empty.
class InputField : public Selectable {
 public:
  Weak<Text> textComponent;
  Weak<Graphic> placeholder;
  /// Maximum number of characters (code points); 0 for no limit.
  int characterLimit = 0;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  /// Sets the text (cut to the limit), moves the caret to the end and notifies onValueChanged
  /// when it changed.
  void setText(const std::string& value);
  [[nodiscard]] bool isFocused() const noexcept { return focused_; }
  [[nodiscard]] size_t caretPosition() const noexcept { return caret_; }  // in bytes

  void ActivateInputField();
  void DeactivateInputField();
  /// Typed text (UTF-8) and editing keys while focused.
  void InsertText(const std::string& utf8);
  /// The whole text at once, under the same rules as typing (one line, the character limit),
  /// caret at the end: what a page's own text box holds after an IME, a paste or a keyboard's
  /// suggestion. Only while focused.
  void ReplaceText(const std::string& utf8);
  void Backspace();
  void DeleteForward();
  void MoveCaret(int codePoints);
  void MoveCaretToStart() { caret_ = 0; }
  void MoveCaretToEnd() { caret_ = text_.size(); }

  void onPointerClick(const PointerEventData&) override { ActivateInputField(); }

 protected:
  void start() override { refreshLabel(); }
  void onDisable() override;

 private:
  void changed();
  void refreshLabel();

  std::string text_;
  size_t caret_ = 0;
  bool focused_ = false;
};

/// Number of UTF-8 code points in s.
size_t CodePointCount(const std::string& s);

}  // namespace engine
