#pragma once
#include <string>

namespace engine {

class EventSystem;

/// The page's own text box (browser builds): a transparent <input> that the page keeps over the
/// text field on the screen, so that a tap on the field focuses a real input element, which is
/// what opens a phone's on-screen keyboard, takes an IME's composition and a paste. Its edits
/// come in as the engine's field edits, so the field's own rules (one line, its character limit)
/// apply, and what the field keeps is written back. Natively there is no page: nothing happens.
class PageTextBox {
 public:
  /// Places the box over the field a pointer could press now (or hides it), then queues the
  /// page's edits since the last frame as input.
  void update(EventSystem& events);

 private:
  void place(int x, int y, int w, int h, bool focused, const std::string& text);
  void takeEdits();

  std::string edit_;  // kept: one edit's text at a time
  // What the page was last told, so that it is told again only on a change.
  bool shown_ = false, focused_ = false, tookEdits_ = false;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  std::string text_;
};

}  // namespace engine
