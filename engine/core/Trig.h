#pragma once

namespace engine {

/// The world's transcendental functions, written out in plain IEEE arithmetic so that every build
/// (x86-64 with glibc, WebAssembly with musl) gets the same bits from the same input: the C
/// libraries' versions are different code on each platform and disagree in the last bit, which
/// is enough to make a recorded match play out differently elsewhere. Each float function works
/// in double and rounds once at the end, so results are within 1 ulp of the true value (nearly
/// always the correctly rounded one). NaN, infinities and signed zeros follow the C library's
/// rules for the same function. Only + - * / and sqrt are used, all exactly rounded on every
/// target; the file must be compiled without contraction into fused multiply-adds.
struct Trig {
  [[nodiscard]] static float Sin(float x) noexcept;
  [[nodiscard]] static float Cos(float x) noexcept;
  /// Both at the cost of one argument reduction.
  static void SinCos(float x, float& sinOut, float& cosOut) noexcept;
  [[nodiscard]] static float Tan(float x) noexcept;
  [[nodiscard]] static float Asin(float x) noexcept;
  [[nodiscard]] static float Acos(float x) noexcept;
  [[nodiscard]] static float Atan(float x) noexcept;
  /// The angle of (x, y) in [-pi, pi], with the C library's rules for zeros and infinities.
  [[nodiscard]] static float Atan2(float y, float x) noexcept;
  [[nodiscard]] static float Exp(float x) noexcept;
  [[nodiscard]] static float Exp2(float x) noexcept;
  [[nodiscard]] static float Log2(float x) noexcept;
  [[nodiscard]] static float Cbrt(float x) noexcept;
};

}  // namespace engine
