#include "engine/core/Trig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Everything below is evaluated in double from float inputs and rounded to float once, at the
// end. The polynomials are truncated Taylor series taken far enough that their error stays under
// 2^-40 relative on the reduced ranges, so the double result is some 10 bits better than the
// float it rounds to. The constants are written in hexadecimal so that no compiler's decimal
// conversion comes into it.

namespace engine {

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiOver2 = 0x1.921fb54442d18p+0;
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kThreePiOver4 = 0x1.2d97c7f3321d2p+1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in two parts. The first has 33 significant bits, so k times it is exact for |k| < 2^20, and
// x - k * kPiOver2Hi is exact too (the two are within a factor of two of each other); together
// they carry pi/2 to about 2^-88.
constexpr double kPiOver2Hi = 0x1.921fb544p+0;
constexpr double kPiOver2Lo = 0x1.0b4611a626331p-34;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// ln(2)/16 in two parts, the first with 33 significant bits: k is at most 2400 in magnitude here.
constexpr double kLn2Over16Hi = 0x1.62e42feep-5;
constexpr double kLn2Over16Lo = 0x1.a39ef35793c76p-37;
constexpr double kLog2E = 0x1.71547652b82fep+0;
constexpr double kSixteenLog2E = 0x1.71547652b82fep+4;
// 2^(j/16) for j = 0..15, correctly rounded.
constexpr double kExp2Sixteenths[16] = {
    0x1.0000000000000p+0, 0x1.0b5586cf9890fp+0, 0x1.172b83c7d517bp+0, 0x1.2387a6e756238p+0,
    0x1.306fe0a31b715p+0, 0x1.3dea64c123422p+0, 0x1.4bfdad5362a27p+0, 0x1.5ab07dd485429p+0,
    0x1.6a09e667f3bcdp+0, 0x1.7a11473eb0187p+0, 0x1.8ace5422aa0dbp+0, 0x1.9c49182a3f090p+0,
    0x1.ae89f995ad3adp+0, 0x1.c199bdd85529cp+0, 0x1.d5818dcfba487p+0, 0x1.ea4afa2a490dap+0};
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// Adding then subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer, ties to even, in two exactly specified operations.
constexpr double kRoundShift = 0x1.8p52;
// Below this, pi/2 in two parts reduces exactly enough; above, the bits of 2/pi take over.
constexpr float kCodyWaiteLimit = 0x1p20f;

// The binary fraction of 2/pi, most significant bits first: enough for the largest float
// (2^127 needs the window to start at bit 125 and run 96 bits on).
constexpr uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                       0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};
constexpr int kTwoOverPiWords = static_cast<int>(sizeof(kTwoOverPiBits) / sizeof(kTwoOverPiBits[0]));

bool SignBit(float x) noexcept { return (std::bit_cast<uint32_t>(x) >> 31) != 0; }
float Abs(float x) noexcept { return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7fffffffu); }
float WithSignOf(float magnitude, bool negative) noexcept { return negative ? -magnitude : magnitude; }
bool IsFinite(float x) noexcept { return Abs(x) <= std::numeric_limits<float>::max(); }
double RoundToInteger(double v) noexcept { return (v + kRoundShift) - kRoundShift; }
// 2^k for k in the normal double range.
double Pow2(int k) noexcept { return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52); }

double SinPoly(double r) noexcept {
  const double z = r * r;
  return r + r * z *
                 (-1.0 / 6 +
                  z * (1.0 / 120 +
                       z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0))))));
}

double CosPoly(double r) noexcept {
  const double z = r * r;
  return 1.0 + z * (-0.5 + z * (1.0 / 24 +
                               z * (-1.0 / 720 +
                                    z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600.0))))));
}

// x = quadrant * pi/2 + r with |r| <= pi/4 (a hair more where x * 2/pi rounds to a half).
struct Reduced {
  double r;
  int quadrant;
};

// 32 bits of 2/pi's fraction starting at bit `first` (bit 0 has weight 1/2); bits before the
// binary point, first < 0, are zero.
uint32_t TwoOverPiWindow(int first) noexcept {
  const int word = first >= 0 ? first / 32 : -((31 - first) / 32);
  const int shift = first - word * 32;
  auto at = [](int i) -> uint64_t { return i >= 0 && i < kTwoOverPiWords ? kTwoOverPiBits[i] : 0; };
  const uint64_t two = (at(word) << 32) | at(word + 1);
  return static_cast<uint32_t>(two >> (32 - shift));
}

// For large |x|: x = m * 2^e with a 24-bit integer m, and x * 2/pi mod 4 needs only the 96 bits of
// 2/pi from weight 2^(1-e) down (higher bits give multiples of 4). m times that window is exact in
// integers; its top two bits are the quadrant and the rest the fraction, good to 2^-70.
Reduced ReduceLarge(float ax) noexcept {
  const uint32_t bits = std::bit_cast<uint32_t>(ax);
  const uint64_t m = (bits & 0x7fffffu) | 0x800000u;
  const int e = static_cast<int>(bits >> 23) - 150;
  const int first = e - 2;
  const uint64_t w0 = TwoOverPiWindow(first), w1 = TwoOverPiWindow(first + 32), w2 = TwoOverPiWindow(first + 64);
  // m * (w0 w1 w2): three 56-bit partial products added with their carries.
  const uint64_t p2 = m * w2;
  const uint64_t p1 = m * w1 + (p2 >> 32);
  const uint64_t top = m * w0 + (p1 >> 32);
  const uint64_t mid = p1 & 0xffffffffu, low = p2 & 0xffffffffu;
  // The product is x * 2/pi * 2^94 (mod 2^96): bits 94 and 95 are the quadrant.
  int quadrant = static_cast<int>((top >> 30) & 3);
  const uint64_t fraction = ((top & 0x3fffffffu) << 34) | (mid << 2) | (low >> 30);
  const uint64_t rest = low & 0x3fffffffu;
  // A fraction of a half or more belongs to the next quadrant, as a negative remainder.
  if ((fraction >> 63) != 0) quadrant += 1;
  const double turns = static_cast<double>(static_cast<int64_t>(fraction)) * 0x1p-64 + static_cast<double>(rest) * 0x1p-94;
  return {turns * kPiOver2, quadrant};
}

// x must be finite.
Reduced Reduce(float x) noexcept {
  const float ax = Abs(x);
  if (ax <= kPiOver4) return {x, 0};
  if (ax < kCodyWaiteLimit) {
    const double xd = x;
    const double k = RoundToInteger(xd * kTwoOverPi);
    return {(xd - k * kPiOver2Hi) - k * kPiOver2Lo, static_cast<int>(k)};
  }
  Reduced reduced = ReduceLarge(ax);
  if (SignBit(x)) {
    reduced.r = -reduced.r;
    reduced.quadrant = -reduced.quadrant;
  }
  return reduced;
}

// atan(j/8) for j = 0..8, correctly rounded.
constexpr double kAtanEighths[9] = {0x0.0p+0,
                                    0x1.fd5ba9aac2f6ep-4,
                                    0x1.f5b75f92c80ddp-3,
                                    0x1.6f61941e4def1p-2,
                                    0x1.dac670561bb4fp-2,
                                    0x1.1e00babdefeb4p-1,
                                    0x1.4978fa3269ee1p-1,
                                    0x1.700a7c5784634p-1,
                                    0x1.921fb54442d18p-1};

// atan(t) for 0 <= t <= 1: atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c the nearest
// eighth leaves an argument under 1/16, where five terms of the series reach 2^-43. (Halving the
// angle twice instead, with two square roots and two divisions, made atan2 four times slower.)
double AtanUnit(double t) noexcept {
  const double j = RoundToInteger(t * 8.0);
  const double c = j * 0.125;
  const double u = (t - c) / (1.0 + t * c);
  const double z = u * u;
  return kAtanEighths[static_cast<int>(j)] + (u + u * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9)))));
}

// The angle of the point (adjacent, opposite), both >= 0, finite and not both zero: [0, pi/2].
double FirstQuadrantAngle(double adjacent, double opposite) noexcept {
  return opposite <= adjacent ? AtanUnit(opposite / adjacent) : kPiOver2 - AtanUnit(adjacent / opposite);
}

// 2^(k/16) * e^r for an integer k in [-2400, 2048] and |r| <= ln(2)/32 (plus rounding), where the
// series to r^5 leaves 2^-42. The table takes the place of five more terms (callgrind: 56
// instructions a call with the series to r^10 on a range of ln(2)/2).
inline double ScaledExp(double k, double r) noexcept {
  const int sixteenths = static_cast<int>(k);
  const double scale = kExp2Sixteenths[sixteenths & 15] * Pow2(sixteenths >> 4);
  return scale * (1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120))))));
}

float NaN() noexcept { return std::numeric_limits<float>::quiet_NaN(); }
float Infinity() noexcept { return std::numeric_limits<float>::infinity(); }

}  // namespace

void Trig::SinCos(float x, float& sinOut, float& cosOut) noexcept {
  if (!IsFinite(x)) {
    sinOut = cosOut = x - x;  // NaN for both infinities and for NaN
    return;
  }
  if (x == 0.0f) {  // the polynomial would turn -0 into +0
    sinOut = x;
    cosOut = 1.0f;
    return;
  }
  const Reduced red = Reduce(x);
  const double s = SinPoly(red.r), c = CosPoly(red.r);
  switch (red.quadrant & 3) {
    case 0: sinOut = static_cast<float>(s); cosOut = static_cast<float>(c); return;
    case 1: sinOut = static_cast<float>(c); cosOut = static_cast<float>(-s); return;
    case 2: sinOut = static_cast<float>(-s); cosOut = static_cast<float>(-c); return;
    default: sinOut = static_cast<float>(-c); cosOut = static_cast<float>(s); return;
  }
}

float Trig::Sin(float x) noexcept {
  if (!IsFinite(x)) return x - x;
  if (x == 0.0f) return x;  // keeps the zero's sign
  const Reduced red = Reduce(x);
  switch (red.quadrant & 3) {
    case 0: return static_cast<float>(SinPoly(red.r));
    case 1: return static_cast<float>(CosPoly(red.r));
    case 2: return static_cast<float>(-SinPoly(red.r));
    default: return static_cast<float>(-CosPoly(red.r));
  }
}

float Trig::Cos(float x) noexcept {
  if (!IsFinite(x)) return x - x;
  const Reduced red = Reduce(x);
  switch (red.quadrant & 3) {
    case 0: return static_cast<float>(CosPoly(red.r));
    case 1: return static_cast<float>(-SinPoly(red.r));
    case 2: return static_cast<float>(-CosPoly(red.r));
    default: return static_cast<float>(SinPoly(red.r));
  }
}

float Trig::Tan(float x) noexcept {
  if (!IsFinite(x)) return x - x;
  if (x == 0.0f) return x;
  const Reduced red = Reduce(x);
  const double s = SinPoly(red.r), c = CosPoly(red.r);
  // An odd quadrant's remainder is never zero: no float is a nonzero multiple of pi/2.
  return static_cast<float>((red.quadrant & 1) == 0 ? s / c : -c / s);
}

float Trig::Asin(float x) noexcept {
  if (x != x) return x;
  const float ax = Abs(x);
  if (ax > 1.0f) return NaN();
  const double a = ax;
  // (1 - a)(1 + a) is exact in double for a float a, so the cosine loses nothing near 1.
  const double cosine = std::sqrt((1.0 - a) * (1.0 + a));
  return WithSignOf(static_cast<float>(FirstQuadrantAngle(cosine, a)), SignBit(x));
}

float Trig::Acos(float x) noexcept {
  if (x != x) return x;
  const float ax = Abs(x);
  if (ax > 1.0f) return NaN();
  const double a = ax;
  const double angle = FirstQuadrantAngle(a, std::sqrt((1.0 - a) * (1.0 + a)));
  return static_cast<float>(x < 0 ? kPi - angle : angle);
}

float Trig::Atan(float x) noexcept {
  if (x != x) return x;
  const float ax = Abs(x);
  const double angle = ax == Infinity() ? kPiOver2 : FirstQuadrantAngle(1.0, ax);
  return WithSignOf(static_cast<float>(angle), SignBit(x));
}

float Trig::Atan2(float y, float x) noexcept {
  if (x != x || y != y) return x + y;
  const bool xNegative = SignBit(x);
  const float ax = Abs(x), ay = Abs(y);
  double angle;
  if (ay == 0.0f) {
    angle = xNegative ? kPi : 0.0;  // -0 counts as coming from the left
  } else if (ax == Infinity()) {
    angle = ay == Infinity() ? (xNegative ? kThreePiOver4 : kPiOver4) : (xNegative ? kPi : 0.0);
  } else if (ay == Infinity() || ax == 0.0f) {
    angle = kPiOver2;
  } else {
    // The ratio of two floats is far inside double's range, so it neither overflows nor underflows.
    angle = FirstQuadrantAngle(ax, ay);
    if (xNegative) angle = kPi - angle;
  }
  return WithSignOf(static_cast<float>(angle), SignBit(y));
}

float Trig::Exp(float x) noexcept {
  // One test on the common path: NaN fails both comparisons.
  if (!(x >= -104.0f && x <= 89.0f)) {
    if (x != x) return x;
    return x > 0 ? Infinity() : 0.0f;  // e^88.73 is the largest float; e^-104 is under half the smallest
  }
  const double xd = x;
  const double k = RoundToInteger(xd * kSixteenLog2E);
  return static_cast<float>(ScaledExp(k, (xd - k * kLn2Over16Hi) - k * kLn2Over16Lo));
}

float Trig::Exp2(float x) noexcept {
  if (x != x) return x;
  if (x >= 128.0f) return Infinity();
  if (x <= -151.0f) return 0.0f;
  const double xd = x;
  const double k = RoundToInteger(xd * 16.0);
  // xd - k/16 is exact, and an integer x gives exactly 2^x.
  return static_cast<float>(ScaledExp(k, (xd - k * 0.0625) * kLn2));
}

float Trig::Log2(float x) noexcept {
  if (x != x) return x;
  if (x < 0.0f) return NaN();
  if (x == 0.0f) return -Infinity();
  if (x == Infinity()) return x;
  int exponent = 0;
  if (x < std::numeric_limits<float>::min()) {
    x *= 0x1p24f;  // subnormal: make it normal, exactly
    exponent = -24;
  }
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  exponent += static_cast<int>(bits >> 23) - 127;
  double m = std::bit_cast<float>((bits & 0x7fffffu) | 0x3f800000u);  // [1, 2)
  if (m > kSqrt2) {
    m *= 0.5;
    exponent += 1;
  }
  // ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.172: eight terms reach 2^-45.
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  const double lnM =
      2.0 * s *
      (1.0 + z * (1.0 / 3 + z * (1.0 / 5 + z * (1.0 / 7 + z * (1.0 / 9 + z * (1.0 / 11 + z * (1.0 / 13 + z * (1.0 / 15))))))));
  return static_cast<float>(static_cast<double>(exponent) + lnM * kLog2E);
}

float Trig::Cbrt(float x) noexcept {
  if (x != x || x == 0.0f || !IsFinite(x)) return x;  // NaN, both zeros and both infinities
  const double a = Abs(x);  // normal as a double, even where the float is subnormal
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  // a = m * 2^(3q) with m in [1, 8).
  const int q = exponent >= 0 ? exponent / 3 : -((2 - exponent) / 3);
  const double m = std::bit_cast<double>((bits & 0xfffffffffffffull) | 0x3ff0000000000000ull) * Pow2(exponent - 3 * q);
  // From the chord through (1, 1) and (8, 2), 11 % at worst, Halley's step triples the correct
  // digits: 10^-3, 10^-9, then to the last bit.
  double y = 1.0 + (m - 1.0) * (1.0 / 7);
  for (int i = 0; i < 4; ++i) {
    const double y3 = y * y * y;
    y = y * (y3 + 2.0 * m) / (2.0 * y3 + m);
  }
  return WithSignOf(static_cast<float>(y * Pow2(q)), SignBit(x));
}

}  // namespace engine
