#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Fwd.h"
#include "engine/platform/LoopEnded.h"

namespace engine {

class SdlAudioOutput;

/// Runs the loop in a window on the real clock at 60 frames a second: reads the window's
/// mouse, touch, keyboard and gamepad input, draws every frame into the window, tells the
/// components when the window loses or regains focus, and runs no frames (it waits on events)
/// while it is out of focus or minimised, so a match stands still while the player is away.
/// F11 toggles desktop fullscreen, F3 an overlay of frame times; closing the window (or Ctrl+C) ends the loop after the frame.
/// Vibrations are felt as a rumble on the connected gamepads.
class WindowHost {
 public:
  struct Config {
    int width = 1280;
    int height = 720;
    std::string title = "Shark Arena";
    /// A texture resource shown as the window's icon; none when empty or missing.
    std::string icon;
    /// Where the window's size, position and fullscreen state are kept between runs (read at
    /// start, written at the end); empty for nowhere. The page's canvas has no placement.
    std::string placementFile;
  };
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  /// A longer frame (a stall, a debugger break) counts as this long, so tweens and the match
  /// clock do not jump.
  static constexpr double kMaxFrameSeconds = 0.25;

  /// Whether the environment names a display to open a window on (SDL_VIDEODRIVER, DISPLAY or
  /// WAYLAND_DISPLAY set and not empty).
  [[nodiscard]] static bool DisplayNamed();

  /// Loads SDL2 (the first window or sound device does) and opens the window; ok() says whether
  /// it worked and error() why not, a missing SDL2 included.
  WindowHost(Engine& engine, const Config& config);
  explicit WindowHost(Engine& engine) : WindowHost(engine, Config{}) {}
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  [[nodiscard]] bool ok() const noexcept;
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  /// The device output to reopen when the system removes its device; null for none.
  void setAudioOutput(SdlAudioOutput* output) noexcept;

#ifndef __EMSCRIPTEN__
  /// Runs until the engine is asked to quit or `maxFrames` frames ran (negative: no limit).
  /// Returns the number of frames run.
  int64_t run(int64_t maxFrames);
#else
  /// The page's form of run(): each frame is a callback of the browser's, on its animation
  /// frames (the display's own pace), or every quarter second while the tab is out of sight, when
  /// the browser sends none. Returns at once; `ended` gets the frame count from the browser's
  /// loop once the run ends (or an exception escaped a frame),
  /// and may destroy the host.
  void start(int64_t maxFrames, LoopEnded ended);
#endif

  /// The window's size in window coordinates and its drawable size in pixels (larger on a
  /// high-DPI screen).
  void sizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace engine
