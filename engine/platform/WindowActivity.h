#pragma once

namespace engine {

/// Whether a window host runs frames, from its window's events. A window out of focus, minimised
/// or (in a page) hidden runs none, as if the player had stepped away: the loss of focus goes in
/// as input (Input::PushFocus), so the frame that takes it pauses the engine, and the match, its
/// clock, the rivals and the music stand still until focus comes back.
class WindowActivity {
 public:
  /// The window events the host hands over, in its own terms.
  enum class Event { FocusLost, FocusGained, Minimised, Restored, Hidden, Shown };

  void handle(Event e);
  /// Frames run: in focus, not minimised and not hidden.
  [[nodiscard]] bool runsFrames() const noexcept { return focused_ && !minimised_ && !hidden_; }
  /// Minimised or hidden: nothing to draw either.
  [[nodiscard]] bool unseen() const noexcept { return minimised_ || hidden_; }

 private:
  bool focused_ = true;
  bool minimised_ = false;
  bool hidden_ = false;
  bool paused_ = false;  // what the engine was last told
};

}  // namespace engine
