#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/tween/Tween.h"

namespace engine {

class MeshRenderer;

/// Tweens of a renderer's own material (the copy is made when the tween starts). They end with
/// the renderer's object; KillTweensOf(&renderer) finds them. `property` must outlive the tween
/// (the callers pass class constants).
struct MaterialTweens {
  static Tween ColorTo(MeshRenderer& renderer, const char* property, Color end, float duration);
  static Tween FloatTo(MeshRenderer& renderer, const char* property, float end, float duration);
};

}  // namespace engine
