#pragma once

namespace engine {

/// The drawable size in pixels: the window's, or the virtual screen of a headless run.
class Screen {
 public:
  static int width() noexcept;
  static int height() noexcept;
  static void SetSize(int width, int height) noexcept;
};

}  // namespace engine
