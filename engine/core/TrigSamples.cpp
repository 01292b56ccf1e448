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

// Inputs for the sweeps, from integer arithmetic only (the same on every build): every other one
// an arbitrary bit pattern (NaNs, infinities, subnormals, the largest floats), the rest spread
// over [-8, 8), where the game's angles and exponents lie.
class SweepInputs {
 public:
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    const uint32_t r = static_cast<uint32_t>(state_ >> 32);
    odd_ = !odd_;
    if (odd_) return std::bit_cast<float>(r);
    return static_cast<float>(static_cast<int32_t>(r >> 8) - (1 << 23)) * 0x1p-20f;  // exact
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
  bool odd_ = false;
};

// FNV-1a over the results' bits. NaN counts as one value: the sign and payload of a NaN that
// arithmetic makes are the platform's (WebAssembly leaves them open), and nothing reads them.
class ResultHash {
 public:
  void add(float v) {
    const uint32_t bits = v != v ? 0x7fc00000u : Bits(v);
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (bits >> (8 * i)) & 0xffu;
      hash_ *= 0x100000001b3ull;
    }
  }
  [[nodiscard]] uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

constexpr int kSweepInputs = 1 << 16;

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

  // Then a digest of each function over many more inputs, where a difference in any one result
  // between two builds shows.
  struct Swept {
    const char* name;
    float (*fn)(float) noexcept;
  };
  const Swept swept[] = {{"sin", Trig::Sin},   {"cos", Trig::Cos},   {"tan", Trig::Tan},   {"asin", Trig::Asin},
                         {"acos", Trig::Acos}, {"atan", Trig::Atan}, {"exp", Trig::Exp},   {"exp2", Trig::Exp2},
                         {"log2", Trig::Log2}, {"cbrt", Trig::Cbrt}};
  for (const Swept& s : swept) {
    SweepInputs inputs;
    ResultHash hash;
    for (int i = 0; i < kSweepInputs; ++i) hash.add(s.fn(inputs.next()));
    lines.push_back(fmt::format("sweep {} {} {:#018x}", s.name, kSweepInputs, hash.value()));
  }
  SweepInputs inputs;
  ResultHash hash;
  for (int i = 0; i < kSweepInputs; ++i) {
    const float y = inputs.next();
    hash.add(Trig::Atan2(y, inputs.next()));
  }
  lines.push_back(fmt::format("sweep atan2 {} {:#018x}", kSweepInputs, hash.value()));
  return lines;
}

}  // namespace engine
