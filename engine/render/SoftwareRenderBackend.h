#pragma once
#include "engine/render/SdlRenderBackend.h"

struct SDL_Surface;

namespace engine {

/// Draws into an offscreen RGBA surface with SDL's software renderer: needs no display and no
/// video subsystem, so headless runs and tests can render (screenshots).
class SoftwareRenderBackend : public SdlRenderBackend {
 public:
  SoftwareRenderBackend(int width, int height);
  ~SoftwareRenderBackend() override;

  [[nodiscard]] int width() const override { return width_; }
  [[nodiscard]] int height() const override { return height_; }

 private:
  SDL_Surface* surface_ = nullptr;
  int width_;
  int height_;
};

}  // namespace engine
