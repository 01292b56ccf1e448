#pragma once
#include "engine/render/SdlRenderBackend.h"

struct SDL_Window;

namespace engine {

/// Draws into a window through an SDL renderer (accelerated when the system offers one) and
/// presents at the end of each frame. The window host owns the window.
class WindowRenderBackend : public SdlRenderBackend {
 public:
  explicit WindowRenderBackend(SDL_Window* window, bool vsync = true);
  ~WindowRenderBackend() override;

  [[nodiscard]] int width() const override;
  [[nodiscard]] int height() const override;
  void endFrame() override;
};

}  // namespace engine
