#pragma once
#include "engine/core/Vector3.h"

namespace engine {

/// A unit quaternion rotation. Euler angles are in degrees and applied z, then x, then y
/// (roll, pitch, yaw), the convention the scene's rotations are authored in.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float angleDeg, Vector3 axis);
  /// The rotation whose forward (+z) axis is `forward` and whose up axis is as close to `up` as
  /// the forward allows. A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  /// LookRotation((forward, 0), world up): how the side view's creatures face along the play
  /// plane. Inline, for callers that turn many objects a frame (a school's fish).
  static Quaternion LookRotationInPlane(Vector2 forward) {
    // The basis (0, 0, -sign c), (-sign c * s, |c|, 0), (c, s, 0) for the direction (c, s) has
    // this closed form, the same rotation the general path builds, at a fraction of the cost.
    // With m = |forward| and a = m + |x|: sqrt(1 + |c|) = a r and sin / (2 sqrt(1 + |c|)) = y r / 2
    // for r = 1 / sqrt(a m), so two roots and one division give the whole rotation.
    if (forward.x != 0) {
      const float m = std::sqrt(forward.x * forward.x + forward.y * forward.y);
      if (m > 1e-5f) {
        const float sign = forward.x > 0 ? 1.0f : -1.0f;
        const float a = m + std::fabs(forward.x);
        const float half = 0.5f / std::sqrt(a * m);  // r / 2
        return {-forward.y * half, sign * a * half, sign * forward.y * half, a * half};
      }
    }
    return LookRotationFromBasis(Vector3(forward), Vector3::up());
  }
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  /// Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Turns `from` towards `to` by at most maxDegreesDelta.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  static Quaternion Normalize(Quaternion q);

  /// Euler angles in degrees, each in [0, 360).
  [[nodiscard]] Vector3 eulerAngles() const;
  [[nodiscard]] Quaternion normalized() const { return Normalize(*this); }

  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;

 private:
  /// LookRotation through the axes it makes, for any forward and up.
  static Quaternion LookRotationFromBasis(Vector3 forward, Vector3 up);
};

}  // namespace engine
