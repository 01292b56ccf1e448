#include "engine/platform/PageTextBox.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

namespace {

// The oldest edit the page queued (web/page-text-box.js): its kind (a FieldEdit::Kind), with its
// text written to `buffer`; -1 for none; -2 - n when the text needs a buffer of n bytes.
EM_JS(int, PageTakeEdit, (char* buffer, int capacity), {
  var box = Module.sharkTextBox;
  if (!box || box.edits.length === 0) return -1;
  var e = box.edits[0];
  var need = lengthBytesUTF8(e.text) + 1;
  if (need > capacity) return -2 - need;
  box.edits.shift();
  box.taken++;
  stringToUTF8(e.text, buffer, capacity);
  return e.kind;
});

// Where the box goes, in the canvas's pixels from its top left, and what the field holds.
EM_JS(void, PagePlaceBox, (int shown, int x, int y, int w, int h, const char* text, int focused), {
  if (Module.sharkTextBox) Module.sharkTextBox.place(shown, x, y, w, h, UTF8ToString(text), focused);
});

}  // namespace

void PageTextBox::update(EventSystem& events) {
  InputField* field = events.textFieldOnScreen();
  auto* rt = field ? dynamic_cast<const RectTransform*>(&field->transform()) : nullptr;
  if (!rt) {
    if (shown_) PagePlaceBox(0, 0, 0, 0, 0, "", 0);
    shown_ = false;
    takeEdits();
    return;
  }
  const auto corners = rt->worldCorners();
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  // The UI's y runs up from the bottom, the page's down from the top.
  const int x = static_cast<int>(std::lround(x0)), y = static_cast<int>(std::lround(static_cast<float>(Screen::height()) - y1));
  const int w = static_cast<int>(std::lround(x1 - x0)), h = static_cast<int>(std::lround(y1 - y0));
  const bool focused = field->isFocused();
  // After edits the box hears back even when the field did not change: it may have cut them.
  if (!shown_ || tookEdits_ || focused != focused_ || x != x_ || y != y_ || w != width_ || h != height_ ||
      field->text() != text_) {
    place(x, y, w, h, focused, field->text());
  }
  takeEdits();
}

void PageTextBox::place(int x, int y, int w, int h, bool focused, const std::string& text) {
  shown_ = true;
  focused_ = focused;
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
  text_ = text;
  PagePlaceBox(1, x, y, w, h, text_.c_str(), focused ? 1 : 0);
}

// After the placing: the text the box was just shown is the field's after every edit taken in
// earlier frames; edits taken now are applied later in this frame.
void PageTextBox::takeEdits() {
  tookEdits_ = false;
  for (;;) {
    if (edit_.size() < 256) edit_.resize(256);
    int kind = PageTakeEdit(edit_.data(), static_cast<int>(edit_.size()));
    if (kind == -1) break;
    if (kind < -1) {
      edit_.resize(static_cast<size_t>(-2 - kind));  // a long paste: room for it, then again
      continue;
    }
    if (kind < 0 || kind > static_cast<int>(FieldEdit::Kind::Blur)) continue;  // not ours
    Input::PushFieldEdit({static_cast<FieldEdit::Kind>(kind), std::string(edit_.c_str())});
    tookEdits_ = true;
  }
}

#else

void PageTextBox::update(EventSystem&) {}

#endif

}  // namespace engine
