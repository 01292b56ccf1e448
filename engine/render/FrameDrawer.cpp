#include "engine/render/FrameDrawer.h"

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
  if (stats_) overlay_.draw(renderer_, text_, *stats_);
  renderer_.endFrame();
  text_.endFrame();
}

}  // namespace engine
