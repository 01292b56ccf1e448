/*
 * Builds, blends and takes apart unit quaternions. Makers that start from axes either fill a
 * rotation matrix and convert it, or take the half-angle form straight from two directions;
 * degenerate directions fall back to the identity or to another maker. Blending treats q and -q as
 * the same rotation and flips one operand so that the shorter arc is taken. The functions share no
 * state, and the blends and eulerAngles expect inputs already of unit length.
 */
#include "engine/core/Quaternion.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/Trig.h"

namespace engine {

namespace {

float Wrap360(float deg) {
  // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 below. A tiny negative plus
  // 360 can round to exactly 360, which the last test turns into 0.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

// Orthonormal basis (columns) to quaternion.
Quaternion FromBasis(Vector3 xAxis, Vector3 yAxis, Vector3 zAxis) {
  float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
  float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
  float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch makes s four times one component and divides by it, so the branch must pick a
  // component well away from zero. A positive trace means w is above 1/2; otherwise the largest
  // diagonal entry picks x, y or z. Half a turn about y has diagonal (-1, 1, -1): s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  float hx = xDeg * Mathf::Deg2Rad * 0.5f, hy = yDeg * Mathf::Deg2Rad * 0.5f,
        hz = zDeg * Mathf::Deg2Rad * 0.5f;
  // The sine and cosine of +0 are +0 and 1 exactly: a turn about one axis (the UI's, about z)
  // skips the other axes' work and gives the same bits.
  const auto turn = [](float h, float& s, float& c) {
    // Compares bits because -0 == 0 holds for floats, yet the sine of -0 is -0; only +0 may take
    // the shortcut.
    if (std::bit_cast<uint32_t>(h) == 0) {
      s = 0.0f;
      c = 1.0f;
    } else {
      Trig::SinCos(h, s, c);
    }
  };
  float sx, cx, sy, cy, sz, cz;
  turn(hx, sx, cx);
  turn(hy, sy, cy);
  turn(hz, sz, cz);
  Quaternion qx{sx, 0, 0, cx};
  Quaternion qy{0, sy, 0, cy};
  Quaternion qz{0, 0, sz, cz};
  // The rightmost factor acts on a vector first, so this order gives z, then x, then y.
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity();
  float h = angleDeg * Mathf::Deg2Rad * 0.5f;
  float s, c;
  Trig::SinCos(h, s, c);
  return {n.x * s, n.y * s, n.z * s, c};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const bool inPlane = forward.z == 0 && up.x == 0 && up.y == 1 && up.z == 0;
  // A vertical forward is parallel to up and has no in-plane answer here, so it goes to the
  // general path, which handles that case.
  if (inPlane && forward.x != 0) return LookRotationInPlane(forward.xy());
  return LookRotationFromBasis(forward, up);
}

Quaternion Quaternion::LookRotationFromBasis(Vector3 forward, Vector3 up) {
  Vector3 zAxis = forward.normalized();
  if (zAxis.sqrMagnitude() == 0.0f) return identity();
  Vector3 xAxis = Vector3::Cross(up, zAxis);
  if (xAxis.sqrMagnitude() < 1e-12f) {
    // Up is parallel to forward: any roll is as good; take the shortest turn from +z.
    return FromToRotation(Vector3::forward(), zAxis);
  }
  xAxis = xAxis.normalized();
  // The cross product of two perpendicular unit vectors already has unit length, so only xAxis
  // needed normalizing.
  Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
  return FromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // Near opposite directions both the cross product and 1 + d vanish, leaving no axis to normalize
  // below.
  if (d <= -1.0f + 1e-6f) {
    // Opposite: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    // `from` lies along the x axis, so its cross product with right is almost zero; up is
    // perpendicular to it.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // For an angle A the cross product has length sin A and w is 1 + cos A, which is in the ratio of
  // sin(A/2) to cos(A/2). Normalizing therefore halves the angle without trigonometry: at 90
  // degrees both are 1 and become 0.707.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(Dot(a, b));
  // Differences below about 0.16 degrees read as exactly 0, which RotateTowards relies on.
  if (d > 1.0f - 1e-6f) return 0.0f;
  return Trig::Acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float m = std::sqrt(Dot(q, q));
  if (m < 1e-12f) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // With a flipped b, t = 1 yields -b: the same rotation, but not equal to b under operator==.
  float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
  return Normalize({a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t,
                    a.z + (b.z * sign - a.z) * t, a.w + (b.w * sign - a.w) * t});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // The sine of a small angle is a poor divisor, so close rotations are blended linearly and
  // renormalized. This also keeps a dot product rounded above 1 away from Acos.
  if (d > 0.9995f) {
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t});
  }
  float theta = Trig::Acos(d);
  float s = Trig::Sin(theta);
  float wa = Trig::Sin((1 - t) * theta) / s, wb = Trig::Sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Avoids dividing by zero. Otherwise the step is a fraction of the arc: 30 degrees of 90 gives t
  // = 1/3.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vector3 Quaternion::eulerAngles() const {
  // Rotation matrix entries needed for the z-x-y decomposition.
  float m12 = 2 * (y * z - w * x);
  float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  // atan2 against cos(pitch) = |(m02, m22)| stays exact near +-90 degrees, where asin loses
  // about 0.03 degrees to float rounding.
  float ex = Trig::Atan2(sx, std::sqrt(m02 * m02 + m22 * m22));
  float ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    // m10 and m11 are the sine and cosine of the roll, both scaled by cos(pitch), as m02 and m22
    // are for the yaw. Atan2 cancels that factor, but near +-90 degrees it is almost zero and the
    // ratio is noise.
    float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
    ey = Trig::Atan2(m02, m22);
    ez = Trig::Atan2(m10, m11);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
    // Only the combined turn survives here: Euler(90, 50, 20) comes back as about (90, 30, 0).
    ey = Trig::Atan2(-m20, m00);
    ez = 0;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

}  // namespace engine
