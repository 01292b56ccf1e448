#pragma once
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Tween.h"

namespace engine {

class RectTransform;
class CanvasGroup;
class Graphic;
class Image;

/// Tweens of UI rectangles, canvas-group alpha and graphic colours, on the engine's tweens.
struct UITweens {
  static Tween SizeDelta(RectTransform& rt, Vector2 end, float duration);
  static Tween AnchoredPosition(RectTransform& rt, Vector2 end, float duration);
  static Tween Fade(CanvasGroup& group, float endAlpha, float duration);
  static Tween ColorTo(Graphic& graphic, Color end, float duration);
  static Tween FillAmount(Image& image, float end, float duration);
};

}  // namespace engine
