#pragma once
#include <string>

#include "engine/core/Engine.h"

namespace engine {

/// Takes one screenshot: at the end of the first frame whose unscaled time has reached
/// `atSeconds`, draws the screen offscreen at Screen::width() x Screen::height(), writes it as
/// a PNG and asks the engine to quit.
class ScreenshotModule : public FrameModule {
 public:
  ScreenshotModule(Engine& engine, std::string file, double atSeconds);
  ~ScreenshotModule() override;
  ScreenshotModule(const ScreenshotModule&) = delete;
  ScreenshotModule& operator=(const ScreenshotModule&) = delete;

  void endFrame() override;
  /// Whether the file was written.
  [[nodiscard]] bool written() const noexcept { return written_; }
  /// Whether the time came (written or failed).
  [[nodiscard]] bool taken() const noexcept { return taken_; }

 private:
  Engine& engine_;
  std::string file_;
  double at_;
  bool taken_ = false;
  bool written_ = false;
};

}  // namespace engine
