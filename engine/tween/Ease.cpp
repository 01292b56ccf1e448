/*
 * Turns linear tween progress into eased progress with one stateless formula per curve.
 * TweenManager clamps progress to [0, 1] first and hands the result to the tween's apply function,
 * so a curve's values at 0 and 1 are where targets come to rest.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Trig.h"

namespace engine {

namespace {
// Four parabolas of equal curvature meet at 1: since n = d * d, the first reaches 1 at t = 1/d,
// and the second dips to 0.75 at t = 1.5/d.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  constexpr float kBack = 1.70158f;
  constexpr float PI = Mathf::PI;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InSine: return 1 - Trig::Cos(t * PI / 2);
    case Ease::OutSine: return Trig::Sin(t * PI / 2);
    case Ease::InOutSine: return -(Trig::Cos(PI * t) - 1) / 2;
    // Without the guard, t = 0 would give 2^-10, about 0.001, instead of 0.
    case Ease::InExpo: return t <= 0 ? 0 : Trig::Exp2(10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - Trig::Exp2(-10 * t);
    // Negative until t is about 0.63.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: { float u = t - 1; return 1 + (kBack + 1) * u * u * u + kBack * u * u; }
    case Ease::InOutBack: {
      constexpr float c = kBack * 1.525f;
      // Both halves give 0.5 at t = 0.5, so the curve has no jump.
      return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                      : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      // The formula would end near 1.0005.
      if (t >= 1) return 1;
      return Trig::Exp2(-10 * t) * Trig::Sin((t * 10 - 0.75f) * (2 * PI / 3)) + 1;
    }
    case Ease::OutBounce: return OutBounce(t);
  }
  return t;
}

}  // namespace engine
