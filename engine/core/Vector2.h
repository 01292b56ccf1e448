#pragma once
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

/// A 2D vector: UI positions and sizes, joystick directions.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vector2&) const = default;

  [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y; }
  [[nodiscard]] float magnitude() const { return std::sqrt(sqrMagnitude()); }
  [[nodiscard]] Vector2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this * (1 / m) : zero();  // one division, not one per component
  }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float dist = d.magnitude();
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
  }
  /// Vector3::RotateTowards in the plane, for a step in [0, pi] given by its cosine and sine: a
  /// caller that turns many vectors by the same step (a school its fish) works them out once.
  /// Always inline: as a call, a school's step spent a fifth of its turn on passing the vectors.
  [[gnu::always_inline]] static Vector2 RotateTowards(Vector2 current, Vector2 target, float stepCos, float stepSin,
                               float maxMagnitudeDelta) {
    const float curSq = current.sqrMagnitude(), tgtSq = target.sqrMagnitude();
    if (curSq < 1e-12f || tgtSq < 1e-12f) return MoveTowards(current, target, maxMagnitudeDelta);
    // The current length and its reciprocal do not depend on the target, and the angle test
    // compares the dot product with the step's cosine times both lengths: no arc cosine and no
    // division of the directions on the chain from the target to the result.
    const float curMag = std::sqrt(curSq), tgtMag = std::sqrt(tgtSq);
    const float invCur = 1 / curMag;
    const float lengths = curMag * tgtMag;
    const float dot = Mathf::Clamp(Dot(current, target), -lengths, lengths);
    if (dot >= stepCos * lengths) {
      // When the target's length is within the delta, the target is the answer as it stands.
      if (std::fabs(tgtMag - curMag) <= maxMagnitudeDelta) return target;
      return target * (Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta) / tgtMag);
    }
    const float mag = Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta);
    // The way to turn is the perpendicular on the target's side: no square root.
    const float side = current.x * target.y - current.y * target.x >= 0 ? 1.0f : -1.0f;
    const Vector2 ortho{-current.y * side, current.x * side};
    return (current * stepCos + ortho * stepSin) * (mag * invCur);
  }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace engine
