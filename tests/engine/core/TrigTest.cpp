/*
 * Checks engine::Trig in two ways: by distance from the C library's long double functions, and by
 * exact bits. UlpError turns a result and its reference into one number, which the sweeps and the
 * tests near multiples of pi/2 hold to 1 or less. Bits turns a float into an integer for the
 * oddness, SinCos and special-value checks, where a wrong sign of zero must count. The last test
 * compares printed lines, so it covers text and order as well as values. The random tests use
 * fixed seeds, so with one standard library a failure comes back on the same inputs.
 */
#include "engine/core/Trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/TrigSamples.h"

namespace {

using engine::Trig;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Comparing integers tells -0 (0x80000000) from +0 (0), which == on floats calls equal, and lets a
// NaN equal another NaN of the same pattern.
uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }

// The error of `got` in units in the last place of the float nearest the true value.
double UlpError(float got, long double want) {
  // When the reference is NaN the result must be NaN too. 1e9 is no measured distance: it is a
  // value so far above the limit of 1 that the caller's check has to fail.
  if (std::isnan(want)) return std::isnan(got) ? 0.0 : 1e9;
  // Rounds the reference to the float a perfect implementation would return. A reference beyond
  // the float range becomes infinity: e^89 is about 4.5e38, more than the largest float, 3.4e38.
  const float nearest = static_cast<float>(want);
  // Infinity has no spacing to measure in, so here only the same infinity, sign included, counts
  // as right.
  if (std::isinf(nearest) || std::isinf(got)) return got == nearest ? 0.0 : 1e9;
  const float mag = std::fabs(nearest);
  // One ulp is the step from the nearest float to the next one up: 2^-23 for 1.0. Below the
  // smallest normal float the steps are all 2^-149, and taking that branch for 0 as well keeps the
  // divisor above zero.
  const long double ulp = mag < std::numeric_limits<float>::min()
                              ? static_cast<long double>(std::numeric_limits<float>::denorm_min())
                              : static_cast<long double>(std::nextafter(mag, kInf) - mag);
  // The distance is taken from the unrounded reference, so a correctly rounded result scores at
  // most 0.5, and the next float over scores more than that.
  return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

// One row of the sweep: a function, its reference and the range to draw from. A function has
// several rows because a single draw over a wide range would hardly ever land near zero.
struct Function {
  const char* name;
  float (*fn)(float) noexcept;
  long double (*reference)(long double);
  // With logScale both limits must be above zero, since the sweep takes their logarithms. Negative
  // arguments of such a row are reached only through the odd check.
  float lo, hi;
  bool logScale;  // draw magnitudes evenly on a log scale (for ranges over many octaves)
  bool odd;       // f(-x) == -f(x), bit for bit
};

// The lambdas capture nothing, so they convert to the plain function pointers of the struct. Some
// limits lie beyond the useful range on purpose of coverage: Exp at -104 is about 6.8e-46, under
// half the smallest subnormal, and rounds to 0. The limit 1e-45f is itself the smallest subnormal,
// 2^-149, so Log2 and Cbrt also get subnormal arguments.
const Function kFunctions[] = {
    {"Sin", Trig::Sin, [](long double x) { return sinl(x); }, -7.0f, 7.0f, false, true},
    {"Sin", Trig::Sin, [](long double x) { return sinl(x); }, 1e-8f, 1048576.0f, true, true},
    {"Sin", Trig::Sin, [](long double x) { return sinl(x); }, 1048576.0f, 3e38f, true, true},
    {"Cos", Trig::Cos, [](long double x) { return cosl(x); }, -7.0f, 7.0f, false, false},
    {"Cos", Trig::Cos, [](long double x) { return cosl(x); }, 1e-8f, 1048576.0f, true, false},
    {"Cos", Trig::Cos, [](long double x) { return cosl(x); }, 1048576.0f, 3e38f, true, false},
    {"Tan", Trig::Tan, [](long double x) { return tanl(x); }, -4.0f, 4.0f, false, true},
    {"Tan", Trig::Tan, [](long double x) { return tanl(x); }, 1e-8f, 3e38f, true, true},
    {"Asin", Trig::Asin, [](long double x) { return asinl(x); }, -1.0f, 1.0f, false, true},
    {"Asin", Trig::Asin, [](long double x) { return asinl(x); }, 1e-30f, 1.0f, true, true},
    {"Acos", Trig::Acos, [](long double x) { return acosl(x); }, -1.0f, 1.0f, false, false},
    {"Acos", Trig::Acos, [](long double x) { return acosl(x); }, 1e-30f, 1.0f, true, false},
    {"Atan", Trig::Atan, [](long double x) { return atanl(x); }, -10.0f, 10.0f, false, true},
    {"Atan", Trig::Atan, [](long double x) { return atanl(x); }, 1e-30f, 3e38f, true, true},
    {"Exp", Trig::Exp, [](long double x) { return expl(x); }, -104.0f, 89.0f, false, false},
    {"Exp", Trig::Exp, [](long double x) { return expl(x); }, -1e-3f, 1e-3f, false, false},
    {"Exp2", Trig::Exp2, [](long double x) { return exp2l(x); }, -151.0f, 128.0f, false, false},
    {"Exp2", Trig::Exp2, [](long double x) { return exp2l(x); }, -1.0f, 1.0f, false, false},
    {"Log2", Trig::Log2, [](long double x) { return log2l(x); }, 0.5f, 2.0f, false, false},
    {"Log2", Trig::Log2, [](long double x) { return log2l(x); }, 1e-45f, 3e38f, true, false},
    {"Cbrt", Trig::Cbrt, [](long double x) { return cbrtl(x); }, -8.0f, 8.0f, false, true},
    {"Cbrt", Trig::Cbrt, [](long double x) { return cbrtl(x); }, 1e-45f, 3e38f, true, true},
};

// Random sweeps over each function's range against the C library's long double, which carries
// 11 more bits than the double the functions work in: every result within 1 ulp, nearly all of
// them the correctly rounded float, and odd functions exactly odd.
TEST(TrigTest, SweepsStayWithinAnUlpOfTheLongDoubleResult) {
  // One generator runs through all rows, so adding, removing or reordering a row changes the
  // samples of the rows after it.
  std::mt19937 rng(20270104);
  constexpr int kSamples = 20000;
  for (const Function& f : kFunctions) {
    double worst = 0;
    float worstAt = 0;
    int misrounded = 0;
    for (int i = 0; i < kSamples; ++i) {
      float x;
      if (f.logScale) {
        // Drawing the logarithm evenly gives each octave a like share: 1e-8 to 1048576 spans about
        // 47 octaves, so some 430 of the 20000 samples each. An even draw of x itself would put
        // half of them in the top octave. For Asin and Acos the upper limit 1 has the exact
        // logarithm 0, so no draw leaves the domain.
        std::uniform_real_distribution<double> e(std::log(f.lo), std::log(f.hi));
        x = static_cast<float>(std::exp(e(rng)));
      } else {
        x = std::uniform_real_distribution<float>(f.lo, f.hi)(rng);
      }
      const float got = f.fn(x);
      // Widening x to long double is exact, so both functions are judged at the same argument.
      const double err = UlpError(got, f.reference(x));
      // An error above half an ulp means that another float was closer to the true value.
      misrounded += err > 0.5;
      if (err > worst) {
        worst = err;
        worstAt = x;
      }
      if (f.odd) {
        // A failed ASSERT leaves the whole test, so a function that is not odd gives one message
        // instead of thousands. Negating `got` flips just its sign bit, which makes the comparison
        // hold for zeros too.
        ASSERT_EQ(Bits(f.fn(-x)), Bits(-got)) << f.name << " is not odd at " << x;
      }
    }
    EXPECT_LE(worst, 1.0) << f.name << " over [" << f.lo << ", " << f.hi << "] at " << worstAt;
    // Polynomials good to 2^-40 misround about one result in 10^4 (subnormal results, rounded
    // twice, a few more); a wrong coefficient or a loose reduction shows here first.
    EXPECT_LT(misrounded, kSamples / 1000) << f.name << " over [" << f.lo << ", " << f.hi << "]";
  }
}

TEST(TrigTest, Atan2SweepsEveryQuadrantWithinAnUlp) {
  std::mt19937 rng(7);
  // Both magnitudes run from 2^-40 to 2^40 independently, so y/x runs from 2^-80 to 2^80 and the
  // angles come close to the axes as well as between them.
  std::uniform_real_distribution<double> exponent(-40, 40);
  std::bernoulli_distribution negative(0.5);
  double worst = 0;
  for (int i = 0; i < 40000; ++i) {
    float y = static_cast<float>(std::exp2(exponent(rng))), x = static_cast<float>(std::exp2(exponent(rng)));
    // The two signs are drawn apart from each other, which gives each quadrant about 10000 of the
    // 40000 samples.
    if (negative(rng)) y = -y;
    if (negative(rng)) x = -x;
    worst = std::max(worst, UlpError(Trig::Atan2(y, x), atan2l(y, x)));
  }
  EXPECT_LE(worst, 1.0);
}

// The hardest arguments to reduce are the floats closest to multiples of pi/2, where most of the
// argument cancels: small ones on the two-part path, large ones on the bits of 2/pi.
TEST(TrigTest, ArgumentsNearMultiplesOfHalfPiReduceAccurately) {
  const long double halfPi = 1.570796326794896619231321691639751442L;
  std::vector<float> inputs;
  // Up to 3.0e6 the floats are dense enough to fall near a multiple. From 2^24 on they are at
  // least 2 apart, wider than pi/2, so the entries from 1.0e10 up test the reduction of huge
  // arguments instead.
  for (long double k : {1.0L, 2.0L, 3.0L, 4.0L, 7.0L, 100.0L, 355.0L, 1000.0L, 65536.0L, 666667.0L, 1.0e6L, 3.0e6L,
                        1.0e10L, 1.0e20L, 1.0e30L, 1.0e37L}) {
    const float nearest = static_cast<float>(k * halfPi);
    // The neighbours put inputs on both sides of the multiple. For k = 1 the nearest float is just
    // above pi/2, where the tangent is hugely negative, and the one below it gives a hugely
    // positive one.
    inputs.insert(inputs.end(), {nearest, std::nextafter(nearest, 0.0f), std::nextafter(nearest, kInf)});
  }
  inputs.push_back(std::numeric_limits<float>::max());
  // 2^20 is also where the Sin and Cos rows of kFunctions split; this pair tests the value itself
  // and the last float before it.
  inputs.push_back(0x1p20f);
  inputs.push_back(std::nextafter(0x1p20f, 0.0f));
  for (float x : inputs) {
    EXPECT_LE(UlpError(Trig::Sin(x), sinl(x)), 1.0) << "sin " << x;
    EXPECT_LE(UlpError(Trig::Cos(x), cosl(x)), 1.0) << "cos " << x;
    EXPECT_LE(UlpError(Trig::Tan(x), tanl(x)), 1.0) << "tan " << x;
    EXPECT_LE(UlpError(Trig::Sin(-x), sinl(-x)), 1.0) << "sin " << -x;
  }
}

TEST(TrigTest, SinCosGivesTheBitsOfSinAndCos) {
  std::mt19937 rng(3);
  // Magnitudes from 2^-20 to 2^100 cover arguments on both sides of 2^20, and the loop alternates
  // their sign.
  std::uniform_real_distribution<double> exponent(-20, 100);
  for (int i = 0; i < 5000; ++i) {
    const float x = static_cast<float>(std::exp2(exponent(rng))) * (i % 2 == 0 ? 1.0f : -1.0f);
    float s = 0, c = 0;
    Trig::SinCos(x, s, c);
    ASSERT_EQ(Bits(s), Bits(Trig::Sin(x))) << x;
    ASSERT_EQ(Bits(c), Bits(Trig::Cos(x))) << x;
  }
  for (float x : {0.0f, -0.0f, kInf, -kInf, kNaN}) {
    float s = 0, c = 0;
    Trig::SinCos(x, s, c);
    // For infinities and NaN the bits must match as well, so SinCos has to return the very NaN
    // pattern that Sin and Cos return.
    EXPECT_EQ(Bits(s), Bits(Trig::Sin(x))) << x;
    EXPECT_EQ(Bits(c), Bits(Trig::Cos(x))) << x;
  }
}

// Zeros keep their sign, infinities and NaN follow the C library, arguments out of the domain
// give NaN, and exact cases come out exact.
TEST(TrigTest, SpecialValuesFollowTheCLibrary) {
  struct Case {
    const char* what;
    float got;
    float expected;
  };
  const float pi = 3.14159274f, halfPi = 1.57079637f, quarterPi = 0.785398185f;
  // Some rows sit on an edge. 2^-150 is halfway between 0 and 2^-149, and ties go to the even
  // neighbour, 0. 1e-30 / 1e30 is 1e-60, far below the smallest float. For sin(1e-30) the next
  // term of the series, x^3/6, is much too small to move the result.
  const Case cases[] = {
      {"sin(+0)", Trig::Sin(0.0f), 0.0f},
      {"sin(-0)", Trig::Sin(-0.0f), -0.0f},
      {"sin(inf)", Trig::Sin(kInf), kNaN},
      {"sin(-inf)", Trig::Sin(-kInf), kNaN},
      {"sin(nan)", Trig::Sin(kNaN), kNaN},
      {"sin(1e-30)", Trig::Sin(1e-30f), 1e-30f},
      {"cos(-0)", Trig::Cos(-0.0f), 1.0f},
      {"cos(inf)", Trig::Cos(kInf), kNaN},
      {"tan(-0)", Trig::Tan(-0.0f), -0.0f},
      {"tan(-inf)", Trig::Tan(-kInf), kNaN},
      {"asin(-0)", Trig::Asin(-0.0f), -0.0f},
      {"asin(1)", Trig::Asin(1.0f), halfPi},
      {"asin(-1)", Trig::Asin(-1.0f), -halfPi},
      {"asin(1.0000001)", Trig::Asin(1.0000001f), kNaN},
      {"acos(1)", Trig::Acos(1.0f), 0.0f},
      {"acos(-1)", Trig::Acos(-1.0f), pi},
      {"acos(-0)", Trig::Acos(-0.0f), halfPi},
      {"acos(-1.5)", Trig::Acos(-1.5f), kNaN},
      {"acos(nan)", Trig::Acos(kNaN), kNaN},
      {"atan(-0)", Trig::Atan(-0.0f), -0.0f},
      {"atan(inf)", Trig::Atan(kInf), halfPi},
      {"atan(-inf)", Trig::Atan(-kInf), -halfPi},
      {"atan2(+0, +0)", Trig::Atan2(0.0f, 0.0f), 0.0f},
      {"atan2(-0, +0)", Trig::Atan2(-0.0f, 0.0f), -0.0f},
      {"atan2(+0, -0)", Trig::Atan2(0.0f, -0.0f), pi},
      {"atan2(-0, -0)", Trig::Atan2(-0.0f, -0.0f), -pi},
      {"atan2(-0, -2)", Trig::Atan2(-0.0f, -2.0f), -pi},
      {"atan2(3, +0)", Trig::Atan2(3.0f, 0.0f), halfPi},
      {"atan2(-3, -0)", Trig::Atan2(-3.0f, -0.0f), -halfPi},
      {"atan2(inf, inf)", Trig::Atan2(kInf, kInf), quarterPi},
      {"atan2(-inf, -inf)", Trig::Atan2(-kInf, -kInf), -2.3561945f},
      {"atan2(1, -inf)", Trig::Atan2(1.0f, -kInf), pi},
      {"atan2(-1, inf)", Trig::Atan2(-1.0f, kInf), -0.0f},
      {"atan2(inf, -5)", Trig::Atan2(kInf, -5.0f), halfPi},
      {"atan2(nan, 1)", Trig::Atan2(kNaN, 1.0f), kNaN},
      {"atan2(1, nan)", Trig::Atan2(1.0f, kNaN), kNaN},
      {"atan2(1e-30, 1e30)", Trig::Atan2(1e-30f, 1e30f), 0.0f},
      {"exp(0)", Trig::Exp(0.0f), 1.0f},
      {"exp(-0)", Trig::Exp(-0.0f), 1.0f},
      {"exp(inf)", Trig::Exp(kInf), kInf},
      {"exp(-inf)", Trig::Exp(-kInf), 0.0f},
      {"exp(89)", Trig::Exp(89.0f), kInf},
      {"exp(-110)", Trig::Exp(-110.0f), 0.0f},
      {"exp(nan)", Trig::Exp(kNaN), kNaN},
      {"exp2(10)", Trig::Exp2(10.0f), 1024.0f},
      {"exp2(-149)", Trig::Exp2(-149.0f), 0x1p-149f},
      {"exp2(-150)", Trig::Exp2(-150.0f), 0.0f},
      {"exp2(127)", Trig::Exp2(127.0f), 0x1p127f},
      {"exp2(128)", Trig::Exp2(128.0f), kInf},
      {"exp2(-inf)", Trig::Exp2(-kInf), 0.0f},
      {"log2(1)", Trig::Log2(1.0f), 0.0f},
      {"log2(1024)", Trig::Log2(1024.0f), 10.0f},
      {"log2(2^-149)", Trig::Log2(0x1p-149f), -149.0f},
      {"log2(+0)", Trig::Log2(0.0f), -kInf},
      {"log2(-0)", Trig::Log2(-0.0f), -kInf},
      {"log2(-1)", Trig::Log2(-1.0f), kNaN},
      {"log2(inf)", Trig::Log2(kInf), kInf},
      {"cbrt(27)", Trig::Cbrt(27.0f), 3.0f},
      {"cbrt(-0.125)", Trig::Cbrt(-0.125f), -0.5f},
      {"cbrt(2^-147)", Trig::Cbrt(0x1p-147f), 0x1p-49f},
      {"cbrt(-0)", Trig::Cbrt(-0.0f), -0.0f},
      {"cbrt(-inf)", Trig::Cbrt(-kInf), -kInf},
      {"cbrt(nan)", Trig::Cbrt(kNaN), kNaN},
  };
  for (const Case& c : cases) {
    // For NaN any pattern will do; everything else must match in its bits, so +0 where -0 is
    // expected fails.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
    } else {
      EXPECT_EQ(Bits(c.got), Bits(c.expected)) << c.what << " = " << c.got << ", expected " << c.expected;
    }
  }
}

// Every build must print exactly these bits: the page's tests hold the browser build to the same
// lines (`--maths-check`), so a change here is a change to every recorded match.
TEST(TrigTest, SampleTableHasItsFixedBits) {
  // A line holds the function's name, the bits of its argument (two for atan2) and the bits of the
  // result: 0x3f000000 is 0.5, and 0x3ef57744 is its sine, about 0.4794. The sweep lines have a
  // count and one 64-bit value instead.
  const std::vector<std::string> expected = {
      "sin 0x3f000000 0x3ef57744",
      "cos 0x3f000000 0x3f60a940",
      "sin 0xbf800000 0xbf576aa4",
      "cos 0xbf800000 0x3f0a5140",
      "sin 0x3f490fdb 0x3f3504f3",
      "cos 0x3f490fdb 0x3f3504f3",
      "sin 0x4016cbe4 0x3f3504f3",
      "cos 0x4016cbe4 0xbf3504f3",
      "sin 0x42c80000 0xbf01a12e",
      "cos 0x42c80000 0x3f5cc0ee",
      "sin 0xc47a1000 0xbf70b812",
      "cos 0xc47a1000 0x3eae3eca",
      "sin 0x497ffffe 0x3e574a96",
      "cos 0x497ffffe 0x3f7a472e",
      "sin 0x49800000 0x3ea93666",
      "cos 0x49800000 0x3f719d6d",
      "sin 0x4b189680 0x3ed7520a",
      "cos 0x4b189680 0xbf6842df",
      "sin 0x7f61b1e6 0x3f5ff9c4",
      "cos 0x7f61b1e6 0xbef7f57c",
      "sin 0x80000000 0x80000000",
      "cos 0x80000000 0x3f800000",
      "sin 0x0da24260 0x0da24260",
      "cos 0x0da24260 0x3f800000",
      "tan 0x3e800000 0x3e82bc2d",
      "tan 0x3fc90fda 0x4b4a1bda",
      "tan 0xc0400000 0x3e11f7b9",
      "tan 0x49f42400 0xbf5e550e",
      "asin 0x3e99999a 0x3e9c00ad",
      "acos 0x3e99999a 0x3fa20faf",
      "asin 0xbf666666 0xbf8f549b",
      "acos 0xbf666666 0x402c323b",
      "asin 0x3f7fffff 0x3fc9048a",
      "acos 0x3f7fffff 0x39b504f3",
      "asin 0xbf800000 0xbfc90fdb",
      "acos 0xbf800000 0x40490fdb",
      "asin 0x358637bd 0x358637bd",
      "acos 0x358637bd 0x3fc90fd2",
      "atan 0x3f000000 0x3eed6338",
      "atan 0xc1a00000 0xbfc2aad1",
      "atan 0x7149f2ca 0x3fc90fdb",
      "atan2 0x3f800000 0x40000000 0x3eed6338",
      "atan2 0xc0400000 0xbf000000 0xbfde3372",
      "atan2 0x3e4ccccd 0xc0e00000 0x40473bde",
      "atan2 0x80000000 0xbf800000 0xc0490fdb",
      "atan2 0x7f800000 0xff800000 0x4016cbe4",
      "exp 0xbfc00000 0x3e647c3c",
      "exp 0x41200000 0x46ac14ee",
      "exp 0x3a83126f 0x3f8020c9",
      "exp 0xc2be0000 0x00000f64",
      "exp 0x42b10000 0x7f4cdcc4",
      "exp2 0x3e99999a 0x3f9d9624",
      "exp2 0xc0e80000 0x3bd744fd",
      "exp2 0x42ffcccd 0x7f6edb51",
      "exp2 0xc30c8000 0x0000016a",
      "exp2 0x41200000 0x44800000",
      "log2 0x40400000 0x3fcae00d",
      "log2 0x3dcccccd 0xc0549a78",
      "log2 0x3f800001 0x3438aa3a",
      "log2 0x000116c2 0xc304e08c",
      "log2 0x7f61b1e6 0x42ffa2ef",
      "cbrt 0x3ecccccd 0x3f3c9f57",
      "cbrt 0x41d80000 0x40400000",
      "cbrt 0xba83126f 0xbdcccccd",
      "cbrt 0x000116c2 0x295109c8",
      "cbrt 0x7f61b1e6 0x54c2d4a4",
      "sweep sin 65536 0xcac544f169cecd95",
      "sweep cos 65536 0x66c0f4f737340c13",
      "sweep tan 65536 0xee31dd3c5022af76",
      "sweep asin 65536 0x860c1fd876d5915f",
      "sweep acos 65536 0x9ddf59e43e8b2f83",
      "sweep atan 65536 0x90a063e55828b8b8",
      "sweep exp 65536 0x0ba44d0abbc6d200",
      "sweep exp2 65536 0x12f3838ff4283f92",
      "sweep log2 65536 0xdfe243c72d201bcd",
      "sweep cbrt 65536 0x46e6624b7fe79e99",
      "sweep atan2 65536 0x96417f65b7c85ac3",
  };
  // Comparing whole vectors makes the number and order of the lines part of the check.
  EXPECT_EQ(engine::TrigSampleLines(), expected);
}

}  // namespace
