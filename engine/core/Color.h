/*
 * Holds a float RGBA value with named constants, conversion from bytes and interpolation. Nothing
 * here clamps the components; only Lerp limits its `t`.
 */
#pragma once
#include <cstdint>

#include "engine/core/Mathf.h"

namespace engine {

/// A linear RGBA colour with components in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  /// From 8-bit channels.
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Plain scaling with no gamma decoding: 255 becomes 1 and 51 becomes 0.2.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  // A `t` outside [0, 1] extrapolates: from 0 to 1 at t = 1.5 a component becomes 1.5, beyond the
  // nominal range.
  static Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  // Compares the floats exactly, so colours that were computed differently may be unequal through
  // rounding.
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
