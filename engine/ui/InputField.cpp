/*
 * Edits UTF-8 text at a caret held as a byte offset, stepping over continuation bytes so that
 * deletions and moves cover whole code points. Typing, deleting and replacing need focus, while
 * setText works without it. Each edit updates text_ and caret_ first and then calls changed(), so
 * listeners see the finished state.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
// Continuation bytes have the form 10xxxxxx; "é" is C3 A9, so only its first byte counts.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Keeps whole code points: a string cut in the middle of one is shortened to the one before.
std::string CutToCodePoints(const std::string& s, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
      // Stops at the first byte of the code point beyond the limit, which keeps the last one
      // whole: "éa" with limit 1 is cut at byte 2.
      if (count == limit) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}
}  // namespace

size_t CodePointCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

void InputField::setText(const std::string& value) {
  std::string next = characterLimit > 0 ? CutToCodePoints(value, static_cast<size_t>(characterLimit)) : value;
  // Read before next is moved from, and set even when the text is unchanged.
  caret_ = next.size();
  if (next == text_) return;
  text_ = std::move(next);
  changed();
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  caret_ = text_.size();
  Engine::Get().eventSystem().setFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the calls below, so a listener that deactivates the field again returns early
  // and onEndEdit is not repeated.
  focused_ = false;
  if (Engine::Exists()) Engine::Get().eventSystem().clearFocus(this);
  onEndEdit.Invoke(text_);
}

void InputField::onDisable() {
  Selectable::onDisable();
  DeactivateInputField();
}

void InputField::InsertText(const std::string& utf8) {
  if (!focused_ || utf8.empty()) return;
  std::string piece;
  for (char c : utf8) {
    if (c != '\n' && c != '\r' && c != '\t') piece += c;  // one line only
  }
  if (characterLimit > 0) {
    // The min stops the unsigned subtraction from wrapping when the text already exceeds the
    // limit: limit 5 with 7 code points leaves room 0, with 3 it leaves 2.
    size_t room = static_cast<size_t>(characterLimit) - std::min(CodePointCount(text_), static_cast<size_t>(characterLimit));
    piece = CutToCodePoints(piece, room);
  }
  if (piece.empty()) return;
  text_.insert(caret_, piece);
  caret_ += piece.size();
  changed();
}

void InputField::ReplaceText(const std::string& utf8) {
  if (!focused_) return;
  std::string next;
  for (char c : utf8) {
    if (c != '\n' && c != '\r' && c != '\t') next += c;
  }
  if (characterLimit > 0) next = CutToCodePoints(next, static_cast<size_t>(characterLimit));
  caret_ = next.size();
  if (next == text_) return;
  text_ = std::move(next);
  changed();
}

void InputField::Backspace() {
  if (!focused_ || caret_ == 0) return;
  // With the caret at 2 after "é", start goes from 1 back to 0 and both bytes are erased.
  size_t start = caret_ - 1;
  while (start > 0 && IsContinuation(static_cast<unsigned char>(text_[start]))) --start;
  text_.erase(start, caret_ - start);
  caret_ = start;
  changed();
}

void InputField::DeleteForward() {
  if (!focused_ || caret_ >= text_.size()) return;
  size_t end = caret_ + 1;
  while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
  text_.erase(caret_, end - caret_);
  changed();
}

void InputField::MoveCaret(int codePoints) {
  while (codePoints < 0 && caret_ > 0) {
    --caret_;
    while (caret_ > 0 && IsContinuation(static_cast<unsigned char>(text_[caret_]))) --caret_;
    ++codePoints;
  }
  while (codePoints > 0 && caret_ < text_.size()) {
    ++caret_;
    while (caret_ < text_.size() && IsContinuation(static_cast<unsigned char>(text_[caret_]))) ++caret_;
    --codePoints;
  }
}

void InputField::changed() {
  refreshLabel();
  onValueChanged.Invoke(text_);
}

void InputField::refreshLabel() {
  if (Text* label = textComponent.get()) label->text = text_;
  if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

}  // namespace engine
