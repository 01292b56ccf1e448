#pragma once

namespace engine {

/// The drawable size in pixels: the window's, or the virtual screen of a headless run.
class Screen {
 public:
  static int width() noexcept;
  static int height() noexcept;
  static void SetSize(int width, int height) noexcept;

  /// The screen's edges a phone keeps for itself (a notch, rounded corners, the home bar), in
  /// pixels; zero elsewhere. Screen canvases lay out inside what is left.
  struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Insets&) const = default;
  };
  /// Negative insets read as zero, and each pair leaves at least half the screen.
  static void SetSafeInsets(Insets insets) noexcept;
  [[nodiscard]] static Insets safeInsets() noexcept;
  /// The size inside the insets.
  [[nodiscard]] static int safeWidth() noexcept;
  [[nodiscard]] static int safeHeight() noexcept;
  /// While held, SetSize changes nothing: a replay keeps the recorded size whatever the
  /// window's, and sets it through Replace.
  static void Hold(bool held) noexcept;
  static void Replace(int width, int height) noexcept;
};

}  // namespace engine
