/*
 * Does 3D float arithmetic by value, with lengths, distances and bounded steps all built on the
 * squared length. Lerp limits its factor and hands over to LerpUnclamped, while Angle takes its
 * arc cosine from Trig. RotateTowards is defined in Vector3.cpp: it falls back to MoveTowards when
 * either vector has almost no length, and passes flat vectors through xy() to the Vector2 form
 * when the step lies in [0, pi].
 */
#pragma once
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Trig.h"
#include "engine/core/Vector2.h"

namespace engine {

/// A 3D vector in the engine's left-handed frame: x right, y up, z forward (into the screen).
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Compares exactly, component by component with no tolerance, so results that differ by rounding
  // are unequal and a NaN component never matches.
  constexpr bool operator==(const Vector3&) const = default;

  [[nodiscard]] constexpr Vector2 xy() const { return {x, y}; }
  [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  [[nodiscard]] float magnitude() const { return std::sqrt(sqrMagnitude()); }
  /// Unit vector in the same direction; zero for vectors too short to have one.
  [[nodiscard]] Vector3 normalized() const {
    float m = magnitude();
    // The threshold keeps the reciprocal finite: a length of 1e-5 or less gives zero instead of a
    // huge or infinite factor.
    return m > 1e-5f ? *this * (1 / m) : zero();  // one division, not one per component
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    // The order of the operands sets the sign: right() cross up() gives forward(), and swapping
    // them gives back().
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // A factor outside [0, 1] extrapolates: from x = 0 to x = 2, t = 1.5 gives 3.
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    // Returning the target itself avoids overshoot and rounding drift; the zero test prevents a
    // division by zero when the delta is negative.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    // From the origin towards (3, 4, 0) with a delta of 2, the distance is 5 and the result (1.2,
    // 1.6, 0).
    return current + d / dist * maxDistanceDelta;
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // The square root is taken only for vectors over the limit.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
  }
  /// Angle between two directions in degrees, in [0, 180].
  static float Angle(Vector3 from, Vector3 to) {
    // One square root of the product gives both lengths multiplied together.
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, outside the arc cosine's domain, hence the
    // clamp.
    return Trig::Acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  /// Turns `current` towards `target` by at most maxRadiansDelta of angle and maxMagnitudeDelta
  /// of length, moving along the great circle between the two directions.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

}  // namespace engine
