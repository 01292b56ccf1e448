#include "engine/render/OffscreenView.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

void OffscreenView::render(const EventSystem& events, Color clear) {
  renderer_.beginFrame(clear);
  ui_.draw(events);
  renderer_.endFrame();
  text_.endFrame();
}

bool SavePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error(fmt::format("Screenshot: no picture to write to {}", file));
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error(fmt::format("Screenshot: cannot wrap the picture for {}: {}", file, SDL_GetError()));
    return false;
  }
  bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  if (!ok) Log::Error(fmt::format("Screenshot: cannot write {}: {}", file, IMG_GetError()));
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
