/*
 * Makes an SDL renderer for a window, hands it to the base class, and answers size queries and
 * presents frames through it, doing nothing when there is none.
 */
#include "engine/render/WindowRenderBackend.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/SdlLibrary.h"

namespace engine {

WindowRenderBackend::WindowRenderBackend(SDL_Window* window, bool vsync) {
  if (!window) return;
  Uint32 flags = vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
  SDL_Renderer* r = sdl().CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  // Only the demand for acceleration is dropped; a vsync request still holds.
  if (!r) r = sdl().CreateRenderer(window, -1, flags);  // any renderer, software included
  if (!r) Log::Error(fmt::format("Render: cannot make a renderer for the window: {}", sdl().GetError()));
  adopt(r);
}

WindowRenderBackend::~WindowRenderBackend() { release(); }

int WindowRenderBackend::width() const {
  int w = 0, h = 0;
  // Output pixels, which can outnumber window units on a high-DPI display; without a renderer the
  // width stays 0.
  if (renderer()) sdl().GetRendererOutputSize(renderer(), &w, &h);
  return w;
}

int WindowRenderBackend::height() const {
  int w = 0, h = 0;
  if (renderer()) sdl().GetRendererOutputSize(renderer(), &w, &h);
  return h;
}

void WindowRenderBackend::endFrame() {
  if (renderer()) sdl().RenderPresent(renderer());
}

}  // namespace engine
