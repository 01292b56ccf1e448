#include "engine/render/SoftwareRenderBackend.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

SoftwareRenderBackend::SoftwareRenderBackend(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
  // No SDL_Init: the software renderer and surfaces work without the video subsystem.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    Log::Error(fmt::format("Render: cannot make a {}x{} offscreen surface: {}", width_, height_, SDL_GetError()));
    return;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
  if (!r) Log::Error(fmt::format("Render: cannot make the software renderer: {}", SDL_GetError()));
  adopt(r);
}

SoftwareRenderBackend::~SoftwareRenderBackend() {
  release();  // the renderer draws into the surface, so it goes first
  if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace engine
