#include "engine/render/FrameDrawer.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"

namespace engine {

void FrameDrawer::DrawFrame(const Scene& /*scene*/, const EventSystem& events, Color clear) {
  renderer_.beginFrame(clear);
  // FIXME: the world pass (the scene's cameras and mesh renderers) goes here, before the UI, once
  // mesh drawing lands in the engine.
  ui_.draw(events);
  renderer_.endFrame();
  text_.endFrame();
}

}  // namespace engine
