/*
 * Builds tweens by filling a slot from the engine's TweenManager with an end value and two
 * callbacks: capture stores the start value in `from` when the tween starts, and apply writes the
 * blend for eased progress k. The transform tweens go through Custom, which ties the slot to the
 * transform's life. To and DelayedCall fill their slots directly and leave target and id null, so
 * KillTweensOf finds them only after the caller sets a target or id.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

Vector4 ToV4(Vector3 v) { return {v.x, v.y, v.z, 0}; }
Vector3 ToV3(const Vector4& v) { return {v.x, v.y, v.z}; }
Vector4 ToV4(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion ToQ(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
// Valid only for slots whose target was stored from a Transform, because the void pointer carries
// no type.
Transform& T(TweenData& d) { return *static_cast<Transform*>(d.target); }
// Unclamped, so that the Back and Elastic curves can overshoot the end value.
Vector3 Mix(const TweenData& d, float k) { return Vector3::LerpUnclamped(ToV3(d.from), ToV3(d.to), k); }

}  // namespace

Tween Tweens::Custom(void* target, const Object* owner, Vector4 end, float duration, TweenCaptureFn capture,
                     TweenApplyFn apply, const void* user) {
  TweenData& d = Engine::Get().tweens().create(duration);
  d.user = user;
  d.target = target;
  d.to = end;
  d.capture = capture;
  d.apply = apply;
  // Without an owner targetGone() stays false, so `target` must outlive the tween or the tween be
  // killed first.
  d.targetLife = owner ? owner->life() : nullptr;
  d.id = target;
  return Tween(&d);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  // With zero duration the single cycle completes in the tick that uses up the delay: a delay of
  // 0.02 s with 0.016 s frames fires on the second tick.
  TweenData& d = Engine::Get().tweens().create(0);
  d.delay = delay;
  d.ease = Ease::Linear;
  d.unscaled = ignoreTimeScale;
  d.onComplete = std::move(callback);
  return Tween(&d);
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  TweenData& d = Engine::Get().tweens().create(duration);
  d.getter = std::move(getter);
  d.setter = std::move(setter);
  d.to.x = end;
  d.capture = [](TweenData& td) { td.from.x = td.getter ? td.getter() : 0.0f; };
  d.apply = [](TweenData& td, float k) {
    if (td.setter) td.setter(td.from.x + (td.to.x - td.from.x) * k);
  };
  return Tween(&d);
}

Tween Tweens::Move(Transform& t, Vector3 end, float duration) {
  return Custom(
      &t, &t, ToV4(end), duration, [](TweenData& d) { d.from = ToV4(T(d).position()); },
      [](TweenData& d, float k) { T(d).setPosition(Mix(d, k)); });
}

Tween Tweens::MoveLocal(Transform& t, Vector3 end, float duration) {
  return Custom(
      &t, &t, ToV4(end), duration, [](TweenData& d) { d.from = ToV4(T(d).localPosition()); },
      [](TweenData& d, float k) { T(d).setLocalPosition(Mix(d, k)); });
}

Tween Tweens::MoveY(Transform& t, float endY, float duration) {
  return Custom(
      &t, &t, Vector4{0, endY, 0, 0}, duration, [](TweenData& d) { d.from.y = T(d).position().y; },
      [](TweenData& d, float k) {
        // Reads the position afresh on each step and replaces only y, so x and z can be changed
        // elsewhere meanwhile.
        Vector3 p = T(d).position();
        p.y = d.from.y + (d.to.y - d.from.y) * k;
        T(d).setPosition(p);
      });
}

Tween Tweens::Scale(Transform& t, Vector3 end, float duration) {
  return Custom(
      &t, &t, ToV4(end), duration, [](TweenData& d) { d.from = ToV4(T(d).localScale()); },
      [](TweenData& d, float k) { T(d).setLocalScale(Mix(d, k)); });
}

Tween Tweens::Rotate(Transform& t, Vector3 endEuler, float duration) {
  // The end is an orientation, not an amount of turning: 360 degrees about an axis equals 0, so
  // this cannot ask for a full spin.
  return Custom(
      &t, &t, ToV4(Quaternion::Euler(endEuler)), duration, [](TweenData& d) { d.from = ToV4(T(d).rotation()); },
      [](TweenData& d, float k) { T(d).setRotation(Quaternion::SlerpUnclamped(ToQ(d.from), ToQ(d.to), k)); });
}

Tween Tweens::RotateLocal(Transform& t, Vector3 endEuler, float duration) {
  return Custom(
      &t, &t, ToV4(Quaternion::Euler(endEuler)), duration,
      [](TweenData& d) { d.from = ToV4(T(d).localRotation()); },
      [](TweenData& d, float k) { T(d).setLocalRotation(Quaternion::SlerpUnclamped(ToQ(d.from), ToQ(d.to), k)); });
}

int Tweens::KillTweensOf(const void* target, bool complete) {
  return Engine::Get().tweens().killTweensOf(target, complete);
}

}  // namespace engine
