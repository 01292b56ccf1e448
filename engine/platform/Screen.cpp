#include "engine/platform/Screen.h"

namespace engine {

namespace {
// A headless run draws (screenshots) at the window's default size.
int screenWidth = 1280;
int screenHeight = 720;

Screen::Insets safe;  // as given; clamped when read, as the size may change after

int Clamped(int inset) { return inset > 0 ? inset : 0; }
bool held = false;
}  // namespace

int Screen::width() noexcept { return screenWidth; }
int Screen::height() noexcept { return screenHeight; }

void Screen::SetSize(int width, int height) noexcept {
  if (!held) Replace(width, height);
}

void Screen::Hold(bool hold) noexcept { held = hold; }

void Screen::Replace(int width, int height) noexcept {
  screenWidth = width > 0 ? width : 1;
  screenHeight = height > 0 ? height : 1;
}

void Screen::SetSafeInsets(Insets insets) noexcept { safe = insets; }

Screen::Insets Screen::safeInsets() noexcept {
  Insets r{Clamped(safe.left), Clamped(safe.top), Clamped(safe.right), Clamped(safe.bottom)};
  // A page that reports nonsense still leaves a screen to play on.
  auto fit = [](int& a, int& b, int size) {
    const int room = size / 2;
    if (a + b <= room) return;
    const double k = static_cast<double>(room) / (a + b);
    a = static_cast<int>(a * k);
    b = static_cast<int>(b * k);
  };
  fit(r.left, r.right, screenWidth);
  fit(r.top, r.bottom, screenHeight);
  return r;
}

int Screen::safeWidth() noexcept {
  const Insets i = safeInsets();
  return screenWidth - i.left - i.right;
}

int Screen::safeHeight() noexcept {
  const Insets i = safeInsets();
  return screenHeight - i.top - i.bottom;
}

}  // namespace engine
