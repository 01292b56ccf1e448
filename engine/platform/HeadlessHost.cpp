#include "engine/platform/HeadlessHost.h"

#include "engine/core/Engine.h"

namespace engine {

int64_t HeadlessHost::run(Engine& engine, int64_t maxFrames) {
  int64_t frames = 0;
  while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    engine.frame(kFrameSeconds);
    ++frames;
  }
  return frames;
}

}  // namespace engine
