#pragma once
#include <functional>

#include "engine/core/Fwd.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {

/// Starting tweens on the running engine's TweenManager. Transform tweens take the transform as
/// their target: they end with its object and KillTweensOf(&transform) finds them.
struct Tweens {
  /// Calls `callback` once after `delay` seconds; unscaled time unless told otherwise.
  static Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
  /// Tweens a float from the getter's value (read when the tween starts) to `end`.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);

  static Tween Move(Transform& t, Vector3 end, float duration);
  static Tween MoveLocal(Transform& t, Vector3 end, float duration);
  static Tween MoveY(Transform& t, float endY, float duration);
  static Tween Scale(Transform& t, Vector3 end, float duration);
  /// World rotation to the given Euler angles along the shortest arc.
  static Tween Rotate(Transform& t, Vector3 endEuler, float duration);
  static Tween RotateLocal(Transform& t, Vector3 endEuler, float duration);

  /// A tween that writes through `apply` (the building block of other modules' tweens: UI
  /// rectangles, canvas groups, materials). `capture` reads the start value into data.from.
  static Tween Custom(void* target, const Object* owner, Vector4 end, float duration, TweenCaptureFn capture,
                      TweenApplyFn apply, const void* user = nullptr);

  static int KillTweensOf(const void* target, bool complete = false);
};

}  // namespace engine
