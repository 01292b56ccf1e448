#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// Where the window was and how big, in window coordinates, and whether it was fullscreen; kept
/// in a small file of its own beside the settings (not among the game's stored preferences), so
/// that the next start opens the window where the player left it.
///
/// The file is one header line and one line of values:
///   sharkarena-window 1
///   x y width height fullscreen
/// with whole numbers and fullscreen 0 or 1. Anything else (another version, missing or extra
/// values, sizes out of range) reads as no placement, and the window opens at its default.
struct WindowPlacement {
  /// Smallest and largest window side the file may give.
  static constexpr int kMinSide = 160;
  static constexpr int kMaxSide = 16384;
  /// How much of the window must lie on one display for the saved position to be kept: the
  /// title bar's grip, so the player can still drag it.
  static constexpr int kMinVisible = 64;

  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Rect rect;
  bool fullscreen = false;

  [[nodiscard]] static std::optional<WindowPlacement> Parse(std::string_view text);
  [[nodiscard]] std::string Format() const;

  /// Reads the file; no file reads as nothing, a damaged one as nothing with a warning naming it.
  [[nodiscard]] static std::optional<WindowPlacement> Load(const std::string& path);
  /// Writes the file atomically; a failure is logged and the settings stay as they were.
  bool Save(const std::string& path) const;

  /// The placement to open with on these displays' usable areas (the first is the primary): kept
  /// where enough of it lies on one display, else centred on the primary display, in both cases
  /// shrunk to fit the display it is on.
  [[nodiscard]] WindowPlacement FitTo(std::span<const Rect> displays) const;
};

}  // namespace engine
