#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/FontFiles.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareRenderBackend.h"
#include "engine/render/TextCache.h"
#include "engine/render/UIRenderer.h"

namespace engine {

class EventSystem;

/// An offscreen picture of the game: the software backend, its renderer, text cache and UI
/// drawer together, for screenshots, tests and benchmarks.
class OffscreenView {
 public:
  OffscreenView(int width, int height, const FontFiles& fonts = FontFiles::Find())
      : backend_(width, height), renderer_(backend_), text_(backend_, fonts), ui_(renderer_, text_) {}

  /// Draws one frame of the UI.
  void render(const EventSystem& events, Color clear = Color::black());
  /// The last frame as RGBA8 rows top to bottom.
  bool readPixels(std::vector<uint8_t>& out) { return backend_.readPixels(out); }

  [[nodiscard]] SoftwareRenderBackend& backend() noexcept { return backend_; }
  [[nodiscard]] Renderer& renderer() noexcept { return renderer_; }
  [[nodiscard]] TextCache& text() noexcept { return text_; }
  [[nodiscard]] UIRenderer& ui() noexcept { return ui_; }

 private:
  SoftwareRenderBackend backend_;
  Renderer renderer_;
  TextCache text_;
  UIRenderer ui_;
};

/// Writes RGBA8 pixels (rows top to bottom) as a PNG file; false, with a log line, on failure.
bool SavePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
