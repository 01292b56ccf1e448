/*
 * Keeps the latest 240 frame timings in a ring and condenses them on request. add() overwrites the
 * oldest sample once the ring is full; summary() sorts a copy of the work times, leaving the ring
 * untouched.
 */
#include "engine/core/FrameStats.h"

#include <algorithm>

namespace engine {

void FrameStats::add(double periodSeconds, double workSeconds, double simulationSeconds) noexcept {
  ring_[next_] = {periodSeconds, workSeconds, std::clamp(simulationSeconds, 0.0, workSeconds)};
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

FrameStats::Summary FrameStats::summary() const noexcept {
  Summary s;
  if (count_ == 0) return s;
  std::array<double, kFrames> work{};
  double period = 0, total = 0, simulation = 0;
  // Until the ring is full, its samples occupy the first `count_` slots; afterwards all are valid,
  // and their order does not matter here.
  for (size_t i = 0; i < count_; ++i) {
    work[i] = ring_[i].work;
    period += ring_[i].period;
    total += ring_[i].work;
    simulation += ring_[i].simulation;
  }
  std::sort(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(count_));
  // Nearest rank: the smallest sample with at least p of them at or below it.
  const auto rank = [&](double p) {
    // Rounds up, with slack for floating-point error: 10 frames at p = 0.95 give 10.499999, so
    // rank 10 and index 9.
    const auto k = static_cast<size_t>(p * static_cast<double>(count_) + 0.999999);
    return work[std::clamp<size_t>(k, 1, count_) - 1] * 1000;
  };
  s.frames = static_cast<int>(count_);
  s.fps = period > 0 ? static_cast<double>(count_) / period : 0;
  s.p50Ms = rank(0.50);
  s.p95Ms = rank(0.95);
  s.p99Ms = rank(0.99);
  s.maxMs = work[count_ - 1] * 1000;
  s.simulationShare = total > 0 ? simulation / total : 0;
  return s;
}

}  // namespace engine
