#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

/// Scalar helpers shared by the vector types and the game.
struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  static constexpr float Epsilon = 1.17549435e-38f;

  static float Clamp(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) noexcept { return Clamp(v, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) noexcept { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) noexcept { return a + (b - a) * t; }
  /// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
  static float InverseLerp(float a, float b, float v) noexcept {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
  }
  static float MoveTowards(float current, float target, float maxDelta) noexcept {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
  }
  /// Equal within a tolerance scaled to the operands, like a float comparison should be.
  static bool Approximately(float a, float b) noexcept {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }
  /// Wraps t into [0, length).
  static float Repeat(float t, float length) noexcept {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  /// Shortest signed difference between two angles in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target) noexcept {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
  }
  static float Sign(float v) noexcept { return v >= 0.0f ? 1.0f : -1.0f; }
};

}  // namespace engine
