/*
 * Animates one named material property through Tweens::Custom: one callback reads the starting
 * value, the other writes the interpolated one. The callbacks capture nothing, so the renderer
 * travels as the tween's target and the property name as its user pointer.
 */
#include "engine/render/MaterialTweens.h"

#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace engine {

namespace {
MeshRenderer& R(TweenData& d) { return *static_cast<MeshRenderer*>(d.target); }
const char* Property(TweenData& d) { return static_cast<const char*>(d.user); }
}  // namespace

Tween MaterialTweens::ColorTo(MeshRenderer& renderer, const char* property, Color end, float duration) {
  return Tweens::Custom(
      &renderer, &renderer, Vector4{end.r, end.g, end.b, end.a}, duration,
      [](TweenData& d) {
        // Calling material() here makes the renderer's own copy, so later writes leave the shared
        // material alone.
        Color c = R(d).material().GetColor(Property(d));
        d.from = {c.r, c.g, c.b, c.a};
      },
      [](TweenData& d, float k) {
        // From 0.2 to 0.6, k = 0.5 gives 0.4.
        auto mix = [k](float a, float b) { return a + (b - a) * k; };
        R(d).material().SetColor(Property(d), Color(mix(d.from.x, d.to.x), mix(d.from.y, d.to.y),
                                                     mix(d.from.z, d.to.z), mix(d.from.w, d.to.w)));
      },
      property);
}

Tween MaterialTweens::FloatTo(MeshRenderer& renderer, const char* property, float end, float duration) {
  // A float travels in x; the other components are filler.
  return Tweens::Custom(
      &renderer, &renderer, Vector4{end, 0, 0, 0}, duration,
      [](TweenData& d) { d.from.x = R(d).material().GetFloat(Property(d)); },
      [](TweenData& d, float k) { R(d).material().SetFloat(Property(d), d.from.x + (d.to.x - d.from.x) * k); },
      property);
}

}  // namespace engine
