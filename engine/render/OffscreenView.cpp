/*
 * Runs one UI frame through the software renderer, and checks a pixel buffer's size before it goes
 * to the PNG writer.
 */
#include "engine/render/OffscreenView.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"

namespace engine {

void OffscreenView::render(const EventSystem& events, Color clear) {
  renderer_.beginFrame(clear);
  ui_.draw(events);
  renderer_.endFrame();
  text_.endFrame();
}

bool SavePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
  // Multiplied as size_t so that large sides do not overflow int; a 2x2 picture needs at least 16
  // bytes.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error(fmt::format("Screenshot: no picture to write to {}", file));
    return false;
  }
  std::string error;
  bool ok = PngCodec::Write(file, rgba.data(), width, height, error);
  if (!ok) Log::Error(fmt::format("Screenshot: cannot write {}: {}", file, error));
  return ok;
}

}  // namespace engine
