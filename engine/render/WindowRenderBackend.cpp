#include "engine/render/WindowRenderBackend.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

WindowRenderBackend::WindowRenderBackend(SDL_Window* window, bool vsync) {
  if (!window) return;
  Uint32 flags = vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(window, -1, flags);  // any renderer, software included
  if (!r) Log::Error(fmt::format("Render: cannot make a renderer for the window: {}", SDL_GetError()));
  adopt(r);
}

WindowRenderBackend::~WindowRenderBackend() { release(); }

int WindowRenderBackend::width() const {
  int w = 0, h = 0;
  if (renderer()) SDL_GetRendererOutputSize(renderer(), &w, &h);
  return w;
}

int WindowRenderBackend::height() const {
  int w = 0, h = 0;
  if (renderer()) SDL_GetRendererOutputSize(renderer(), &w, &h);
  return h;
}

void WindowRenderBackend::endFrame() {
  if (renderer()) SDL_RenderPresent(renderer());
}

}  // namespace engine
