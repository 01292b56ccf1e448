#include "engine/audio/Resampler.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <numeric>

namespace engine {

namespace {

// Zero crossings of the filter's sinc on each side. 16 with a Kaiser window of beta 8 keeps
// images and aliases near -80 dB, below what a 16-bit output can show.
constexpr int kZeroCrossings = 16;
constexpr double kKaiserBeta = 8.0;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

}  // namespace

Resampler::Resampler(int fromRate, int toRate) {
  assert(fromRate > 0 && toRate > 0 && "Resampler needs positive sample rates");
  int64_t g = std::gcd(fromRate, toRate);
  up_ = toRate / g;
  down_ = fromRate / g;
  // Cut off a little below the lower Nyquist frequency, in units of the input rate's Nyquist.
  const double cutoff = 0.97 * std::min(1.0, static_cast<double>(toRate) / fromRate);
  const double reach = kZeroCrossings / cutoff;  // filter half-width in input samples
  halfTaps_ = static_cast<int>(std::ceil(reach));
  const double windowNorm = BesselI0(kKaiserBeta);
  table_.resize(static_cast<size_t>(up_ * 2 * halfTaps_));
  for (int64_t phase = 0; phase < up_; ++phase) {
    const double frac = static_cast<double>(phase) / static_cast<double>(up_);
    float* w = &table_[static_cast<size_t>(phase * 2 * halfTaps_)];
    double sum = 0;
    for (int i = 0; i < 2 * halfTaps_; ++i) {
      // Tap i reads input sample floor(position) - halfTaps_ + 1 + i.
      double t = frac + halfTaps_ - 1 - i;  // distance from the input position
      double weight = 0;
      if (std::abs(t) < reach) {
        double x = cutoff * t;
        double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        double r = t / reach;
        weight = sinc * BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / windowNorm;
      }
      w[i] = static_cast<float>(weight);
      sum += weight;
    }
    // Unit gain at DC for every phase, so a constant input stays constant.
    for (int i = 0; i < 2 * halfTaps_; ++i) w[i] = static_cast<float>(w[i] / sum);
  }
}

int64_t Resampler::outputFrames(int64_t inputFrames) const noexcept {
  return (inputFrames * up_ + down_ / 2) / down_;
}

void Resampler::run(std::span<const float> in, std::vector<float>& out) const {
  const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
  const int64_t outFrames = outputFrames(inFrames);
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(outFrames) * 2);
  float* dst = out.data() + base;
  for (int64_t j = 0; j < outFrames; ++j) {
    const int64_t pos = j * down_;
    const int64_t index = pos / up_;
    const float* w = &table_[static_cast<size_t>(pos % up_ * 2 * halfTaps_)];
    const int64_t first = index - halfTaps_ + 1;
    double left = 0, right = 0;
    if (first >= 0 && first + 2 * halfTaps_ <= inFrames) {
      const float* src = in.data() + first * 2;
      for (int i = 0; i < 2 * halfTaps_; ++i) {
        left += static_cast<double>(w[i]) * src[2 * i];
        right += static_cast<double>(w[i]) * src[2 * i + 1];
      }
    } else {
      // Near the ends: samples outside the clip count as silence.
      for (int i = 0; i < 2 * halfTaps_; ++i) {
        int64_t k = first + i;
        if (k < 0 || k >= inFrames) continue;
        left += static_cast<double>(w[i]) * in[static_cast<size_t>(k * 2)];
        right += static_cast<double>(w[i]) * in[static_cast<size_t>(k * 2 + 1)];
      }
    }
    dst[2 * j] = static_cast<float>(left);
    dst[2 * j + 1] = static_cast<float>(right);
  }
}

}  // namespace engine
