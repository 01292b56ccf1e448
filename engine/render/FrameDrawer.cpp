#include "engine/render/FrameDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"

namespace engine {

void FrameDrawer::DrawFrame(const Scene& scene, const EventSystem& events, Color clear) {
  // Labels placed only for pictures are placed now, after everything that moves them this frame.
  if (Engine::Exists()) Engine::Get().prepareDraw();
  renderer_.beginFrame(clear);
  world_.draw(renderer_, scene, &ui_);  // the sea, its meshes and the world-space canvases
  ui_.draw(events);
  if (Engine::Exists() && Engine::Get().paused()) drawPaused(Engine::Get().playerPaused());
  if (stats_) overlay_.draw(renderer_, text_, *stats_);
  renderer_.endFrame();
  text_.endFrame();
}

void FrameDrawer::drawPaused(bool byPlayer) {
  const auto w = static_cast<float>(renderer_.width()), h = static_cast<float>(renderer_.height());
  DrawVertex quad[4];
  SetQuadRect(quad, 0, 0, w, h);
  for (DrawVertex& v : quad) v.r = v.g = v.b = 0, v.a = 140;
  renderer_.addQuad(quad, 0);
  // Sized on the shorter side so that a portrait phone shows it as large as a landscape desk.
  const float side = std::min(w, h);
  auto label = [&](const char* text, float size, float centreY) {
    TextStyle style;
    style.fontSize = std::max(12, static_cast<int>(std::lround(size)));
    style.bold = true;
    style.richText = false;
    const TextImage* image = text_.get(text, style);
    if (!image) return;
    float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
    const float fit = std::min(1.0f, 0.9f * w / std::max(1.0f, iw));  // never wider than the screen
    iw *= fit;
    ih *= fit;
    SetQuadRect(quad, std::round((w - iw) / 2), std::round(centreY - ih / 2), iw, ih);
    for (DrawVertex& v : quad) v.r = v.g = v.b = v.a = 255;
    renderer_.addQuad(quad, image->texture);
  };
  label("Paused", side / 7, h * 0.45f);
  if (byPlayer) label("Escape, P or Start to resume", side / 26, h * 0.45f + side / 8);
}

}  // namespace engine
