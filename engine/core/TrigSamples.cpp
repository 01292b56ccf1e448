#include "engine/core/TrigSamples.h"

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "engine/core/Trig.h"

namespace engine {

namespace {

uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }

// Each function on ordinary arguments, on the edges of its reductions (pi/4, 2^20, the largest
// floats) and on the special values.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kAngles[] = {0.5f, -1.0f, 0.7853982f, 2.3561945f, 100.0f, -1000.25f, 1048575.9f, 1048576.0f,
                             1.0e7f, 3.0e38f, -0.0f, 1.0e-30f};
constexpr float kTangents[] = {0.25f, 1.5707963f, -3.0f, 2.0e6f};
constexpr float kUnit[] = {0.3f, -0.9f, 0.99999994f, -1.0f, 1.0e-6f};
constexpr float kRatios[] = {0.5f, -20.0f, 1.0e30f};
constexpr float kPlanePoints[][2] = {{1.0f, 2.0f}, {-3.0f, -0.5f}, {0.2f, -7.0f}, {-0.0f, -1.0f}, {kInf, -kInf}};
constexpr float kExponents[] = {-1.5f, 10.0f, 0.001f, -95.0f, 88.5f};
constexpr float kPowers[] = {0.3f, -7.25f, 127.9f, -140.5f, 10.0f};
constexpr float kLogs[] = {3.0f, 0.1f, 1.0000001f, 1.0e-40f, 3.0e38f};
constexpr float kRoots[] = {0.4f, 27.0f, -1.0e-3f, 1.0e-40f, 3.0e38f};

}  // namespace

std::vector<std::string> TrigSampleLines() {
  std::vector<std::string> lines;
  const auto one = [&](const char* name, float (*fn)(float) noexcept, float x) {
    lines.push_back(fmt::format("{} {:#010x} {:#010x}", name, Bits(x), Bits(fn(x))));
  };
  for (float x : kAngles) {
    one("sin", Trig::Sin, x);
    one("cos", Trig::Cos, x);
  }
  for (float x : kTangents) one("tan", Trig::Tan, x);
  for (float x : kUnit) {
    one("asin", Trig::Asin, x);
    one("acos", Trig::Acos, x);
  }
  for (float x : kRatios) one("atan", Trig::Atan, x);
  for (const auto& p : kPlanePoints) {
    lines.push_back(fmt::format("atan2 {:#010x} {:#010x} {:#010x}", Bits(p[0]), Bits(p[1]), Bits(Trig::Atan2(p[0], p[1]))));
  }
  for (float x : kExponents) one("exp", Trig::Exp, x);
  for (float x : kPowers) one("exp2", Trig::Exp2, x);
  for (float x : kLogs) one("log2", Trig::Log2, x);
  for (float x : kRoots) one("cbrt", Trig::Cbrt, x);
  return lines;
}

}  // namespace engine
