// The world's maths (engine/core/Trig) against the C library's float functions, on the arguments
// the game gives them: turning angles of a few radians, damping exponents, cosines of small
// angles and directions in the plane. Each iteration runs one call of each over a table of
// inputs; per_call is the mean time of one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Trig.h"

namespace {

using engine::Trig;

struct Inputs {
  std::vector<float> angles, exponents, cosines, xs, ys;
};

const Inputs& GameInputs() {
  static const Inputs inputs = [] {
    Inputs in;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> angle(-3.5f, 3.5f), exponent(-3.0f, 0.0f), cosine(0.9f, 1.0f),
        coordinate(-20.0f, 20.0f);
    for (int i = 0; i < 1024; ++i) {
      in.angles.push_back(angle(rng));
      in.exponents.push_back(exponent(rng));
      in.cosines.push_back(cosine(rng));
      in.xs.push_back(coordinate(rng));
      in.ys.push_back(coordinate(rng));
    }
    return in;
  }();
  return inputs;
}

// Five calls an input: sine and cosine of one angle, an exponential, an arc cosine, an arc tangent.
constexpr int kCallsPerInput = 5;

template <typename Maths>
void RunMix(benchmark::State& state) {
  const Inputs& in = GameInputs();
  for (auto _ : state) {
    float sum = 0;
    for (size_t i = 0; i < in.angles.size(); ++i) {
      sum += Maths::Sin(in.angles[i]) + Maths::Cos(in.angles[i]) + Maths::Exp(in.exponents[i]) +
             Maths::Acos(in.cosines[i]) + Maths::Atan2(in.ys[i], in.xs[i]);
    }
    benchmark::DoNotOptimize(sum);
  }
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(in.angles.size()) * kCallsPerInput;
  state.counters["per_call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct WorldMaths {
  static float Sin(float x) { return Trig::Sin(x); }
  static float Cos(float x) { return Trig::Cos(x); }
  static float Exp(float x) { return Trig::Exp(x); }
  static float Acos(float x) { return Trig::Acos(x); }
  static float Atan2(float y, float x) { return Trig::Atan2(y, x); }
};

struct LibraryMaths {
  static float Sin(float x) { return std::sin(x); }
  static float Cos(float x) { return std::cos(x); }
  static float Exp(float x) { return std::exp(x); }
  static float Acos(float x) { return std::acos(x); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
};

void BM_WorldMaths(benchmark::State& state) { RunMix<WorldMaths>(state); }
void BM_LibraryMaths(benchmark::State& state) { RunMix<LibraryMaths>(state); }
BENCHMARK(BM_WorldMaths);
BENCHMARK(BM_LibraryMaths);

}  // namespace
