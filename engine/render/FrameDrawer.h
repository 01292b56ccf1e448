#pragma once
#include "engine/core/Color.h"
#include "engine/render/StatsOverlay.h"
#include "engine/render/UIRenderer.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class EventSystem;
class FrameStats;
class Renderer;
class Scene;
class TextCache;

/// Draws one whole frame of the running game into a renderer: the world first, then the screen
/// UI on top, and a "Paused" overlay while the engine is paused. The window and the screenshots
/// both draw through it, so they show the same picture. Keep one per renderer: its buffers are reused from frame to frame.
class FrameDrawer {
 public:
  FrameDrawer(Renderer& renderer, TextCache& text) : renderer_(renderer), text_(text), ui_(renderer, text) {}

  /// Clears to `clear`, draws the scene and the UI, and ends the renderer's frame (a window
  /// backend presents it).
  void DrawFrame(const Scene& scene, const EventSystem& events, Color clear = Color::black());

  [[nodiscard]] const WorldRenderer& world() const noexcept { return world_; }
  /// Frame timings to show over the picture (the window's F3 overlay); null for none.
  void setStats(const FrameStats* stats) noexcept { stats_ = stats; }
  [[nodiscard]] const StatsOverlay& overlay() const noexcept { return overlay_; }

 private:
  void drawPaused(bool byPlayer);

  Renderer& renderer_;
  TextCache& text_;
  UIRenderer ui_;
  WorldRenderer world_;
  StatsOverlay overlay_;
  const FrameStats* stats_ = nullptr;
};

}  // namespace engine
