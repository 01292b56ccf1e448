/*
 * Builds tweens that take one UI value from where it stands to a given end. Each factory packs the
 * end into four floats and gives Tweens::Custom two functions: one copies the current value into
 * d.from, the other writes the blend of d.from and d.to for k. Both must use the same float for
 * the same component.
 */
#include "engine/ui/UITweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// The cast is not checked at run time, so T must be the type of the object the factory passed in.
template <class T>
T& As(TweenData& d) {
  return *static_cast<T*>(d.target);
}
// Mixing 10 and 30 with k 0.25 gives 15. Nothing is clamped, so k above 1 goes past b.
float Mix(float a, float b, float k) { return a + (b - a) * k; }
}  // namespace

Tween UITweens::SizeDelta(RectTransform& rt, Vector2 end, float duration) {
  return Tweens::Custom(
      &rt, &rt, {end.x, end.y, 0, 0}, duration,
      [](TweenData& d) {
        Vector2 s = As<RectTransform>(d).sizeDelta;
        d.from = {s.x, s.y, 0, 0};
      },
      [](TweenData& d, float k) { As<RectTransform>(d).sizeDelta = {Mix(d.from.x, d.to.x, k), Mix(d.from.y, d.to.y, k)}; });
}

Tween UITweens::AnchoredPosition(RectTransform& rt, Vector2 end, float duration) {
  return Tweens::Custom(
      &rt, &rt, {end.x, end.y, 0, 0}, duration,
      [](TweenData& d) {
        Vector2 p = As<RectTransform>(d).anchoredPosition;
        d.from = {p.x, p.y, 0, 0};
      },
      [](TweenData& d, float k) {
        As<RectTransform>(d).anchoredPosition = {Mix(d.from.x, d.to.x, k), Mix(d.from.y, d.to.y, k)};
      });
}

Tween UITweens::Fade(CanvasGroup& group, float endAlpha, float duration) {
  return Tweens::Custom(
      &group, &group, {endAlpha, 0, 0, 0}, duration, [](TweenData& d) { d.from.x = As<CanvasGroup>(d).alpha; },
      [](TweenData& d, float k) { As<CanvasGroup>(d).alpha = Mix(d.from.x, d.to.x, k); });
}

Tween UITweens::ColorTo(Graphic& graphic, Color end, float duration) {
  return Tweens::Custom(
      &graphic, &graphic, {end.r, end.g, end.b, end.a}, duration,
      [](TweenData& d) {
        Color c = As<Graphic>(d).color;
        // Alpha travels in w and is blended like the colours, so an end colour with alpha 0 also
        // fades the graphic out.
        d.from = {c.r, c.g, c.b, c.a};
      },
      [](TweenData& d, float k) {
        As<Graphic>(d).color = {Mix(d.from.x, d.to.x, k), Mix(d.from.y, d.to.y, k), Mix(d.from.z, d.to.z, k),
                                Mix(d.from.w, d.to.w, k)};
      });
}

Tween UITweens::FillAmount(Image& image, float end, float duration) {
  return Tweens::Custom(
      &image, &image, {end, 0, 0, 0}, duration, [](TweenData& d) { d.from.x = As<Image>(d).fillAmount; },
      [](TweenData& d, float k) { As<Image>(d).fillAmount = Mix(d.from.x, d.to.x, k); });
}

}  // namespace engine
