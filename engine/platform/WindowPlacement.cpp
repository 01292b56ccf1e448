/*
 * Turns a saved window position into two lines of text and back, and moves it to where the current
 * displays can show it. Load hands the file's whole text to Parse, which accepts or rejects it as
 * a unit, so a bad value never yields a half-filled placement. Save writes what Format produces,
 * which has to stay in step with Parse. FitTo is separate from reading: a well-formed placement
 * may still lie off the present displays.
 */
#include "engine/platform/WindowPlacement.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"

namespace engine {

namespace {

constexpr std::string_view kHeader = "sharkarena-window 1";

// The whole numbers of `line`, separated by single spaces; false on anything else.
bool ReadInts(std::string_view line, int (&out)[5]) {
  size_t n = 0;
  const char* p = line.data();
  const char* end = line.data() + line.size();
  while (p < end) {
    if (n == 5) return false;
    auto [next, ec] = std::from_chars(p, end, out[n]);
    // from_chars skips no blanks and reports a number too big for int as an error, so a doubled
    // space or an overflowing value fails here.
    if (ec != std::errc{} || next == p) return false;
    ++n;
    p = next;
    if (p < end) {
      if (*p != ' ') return false;
      ++p;
    }
  }
  return n == 5;
}

// Length shared by the ranges a0 to a1 and b0 to b1; ranges that are apart give a negative
// difference, which becomes 0.
int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

}  // namespace

std::optional<WindowPlacement> WindowPlacement::Parse(std::string_view text) {
  if (text.size() > 256) return std::nullopt;  // ours is a few dozen bytes
  size_t newline = text.find('\n');
  if (newline == std::string_view::npos || text.substr(0, newline) != kHeader) return std::nullopt;
  std::string_view values = text.substr(newline + 1);
  // Only one final newline is dropped; a further line fails in ReadInts, where only a space may
  // follow a number.
  if (!values.empty() && values.back() == '\n') values.remove_suffix(1);
  int v[5];
  if (!ReadInts(values, v)) return std::nullopt;
  WindowPlacement p;
  p.rect = {v[0], v[1], v[2], v[3]};
  if (p.rect.width < kMinSide || p.rect.width > kMaxSide || p.rect.height < kMinSide || p.rect.height > kMaxSide) {
    return std::nullopt;
  }
  // Positions far beyond any display set come from a broken file, not a desk.
  if (std::abs(p.rect.x) > 4 * kMaxSide || std::abs(p.rect.y) > 4 * kMaxSide) return std::nullopt;
  if (v[4] != 0 && v[4] != 1) return std::nullopt;
  p.fullscreen = v[4] == 1;
  return p;
}

std::string WindowPlacement::Format() const {
  return fmt::format("{}\n{} {} {} {} {}\n", kHeader, rect.x, rect.y, rect.width, rect.height, fullscreen ? 1 : 0);
}

std::optional<WindowPlacement> WindowPlacement::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;  // never saved: the default window
  std::stringstream text;
  text << in.rdbuf();
  std::optional<WindowPlacement> p = Parse(text.str());
  if (!p) Log::Warning("The saved window placement in " + path + " is not readable; the window opens at its default");
  return p;
}

bool WindowPlacement::Save(const std::string& path) const {
  std::string error;
  // False can also mean that the new file is in place but its folder could not be flushed.
  if (WriteFileAtomically(path, Format(), &error)) return true;
  Log::Warning("Cannot save the window placement: " + error);
  return false;
}

WindowPlacement WindowPlacement::FitTo(std::span<const Rect> displays) const {
  WindowPlacement fitted = *this;
  if (displays.empty()) return fitted;
  const Rect* on = nullptr;
  for (const Rect& d : displays) {
    const int w = Overlap(rect.x, rect.x + rect.width, d.x, d.x + d.width);
    const int h = Overlap(rect.y, rect.y + rect.height, d.y, d.y + d.height);
    // Both directions must pass; a side shorter than kMinVisible needs to be visible in full.
    if (w >= std::min(kMinVisible, rect.width) && h >= std::min(kMinVisible, rect.height)) {
      on = &d;
      break;
    }
  }
  const Rect& display = on ? *on : displays.front();
  Rect& r = fitted.rect;
  // A display narrower than kMinSide leaves the window wider than the display.
  r.width = std::min(r.width, std::max(kMinSide, display.width));
  r.height = std::min(r.height, std::max(kMinSide, display.height));
  if (!on) {
    // Saved on a display that is gone (a laptop without its monitor): the primary one's middle.
    r.x = display.x + (display.width - r.width) / 2;
    r.y = display.y + (display.height - r.height) / 2;
  } else {
    // Shrunk or not, it stays wholly on its display.
    r.x = std::clamp(r.x, display.x, std::max(display.x, display.x + display.width - r.width));
    r.y = std::clamp(r.y, display.y, std::max(display.y, display.y + display.height - r.height));
  }
  return fitted;
}

}  // namespace engine
