#pragma once

namespace engine {

/// The drawable size in pixels: the window's, or the virtual screen of a headless run.
class Screen {
 public:
  static int width() noexcept;
  static int height() noexcept;
  static void SetSize(int width, int height) noexcept;
  /// While held, SetSize changes nothing: a replay keeps the recorded size whatever the
  /// window's, and sets it through Replace.
  static void Hold(bool held) noexcept;
  static void Replace(int width, int height) noexcept;
};

}  // namespace engine
