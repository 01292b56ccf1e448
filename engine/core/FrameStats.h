#pragma once
#include <array>
#include <cstddef>

namespace engine {

/// The last few seconds of frame timings, kept in a ring: how often frames come (frames per
/// second), what each costs (percentiles of the work time) and how much of that the simulation
/// takes (the rest is drawing). Adding and summarising allocate nothing.
class FrameStats {
 public:
  static constexpr size_t kFrames = 240;  // four seconds at 60 frames a second

  struct Summary {
    int frames = 0;
    double fps = 0;               // from the mean time between frames
    double p50Ms = 0, p95Ms = 0, p99Ms = 0, maxMs = 0;  // work per frame
    double simulationShare = 0;   // of the work, 0 to 1
  };

  /// One frame: the time since the previous frame began, the time this frame's work took, and
  /// the part of that work which was simulation (everything but drawing).
  void add(double periodSeconds, double workSeconds, double simulationSeconds) noexcept;
  [[nodiscard]] Summary summary() const noexcept;
  [[nodiscard]] size_t size() const noexcept { return count_; }

 private:
  struct Sample {
    double period = 0, work = 0, simulation = 0;
  };
  std::array<Sample, kFrames> ring_{};
  size_t next_ = 0;
  size_t count_ = 0;
};

}  // namespace engine
