#include "engine/platform/Screen.h"

namespace engine {

namespace {
// A headless run draws (screenshots) at the window's default size.
int screenWidth = 1280;
int screenHeight = 720;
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

}  // namespace engine
