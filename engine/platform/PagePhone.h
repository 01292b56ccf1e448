#pragma once

namespace engine {

class Engine;

/// What a phone's page gives and wants each frame (browser builds; nothing natively): the safe
/// insets of a notched screen for the screen canvases, and a screen wake lock while a match runs
/// (one the player may pause), so that the display does not dim under a steering thumb.
class PagePhone {
 public:
  void update(const Engine& engine);

 private:
  int matchRunning_ = -1;  // what the page was last told
};

}  // namespace engine
