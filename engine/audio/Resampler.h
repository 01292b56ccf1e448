#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Converts interleaved stereo PCM between two sample rates with a windowed-sinc filter (band
/// limited to the lower of the two rates, so downsampling does not alias). Built once per rate
/// pair; used when a clip's file is not at the mixer's rate.
class Resampler {
 public:
  Resampler(int fromRate, int toRate);

  /// The number of output frames for `inputFrames` input frames (rounded to nearest).
  [[nodiscard]] int64_t outputFrames(int64_t inputFrames) const noexcept;
  /// Appends the converted frames of `in` (stereo, interleaved) to `out`.
  void run(std::span<const float> in, std::vector<float>& out) const;

 private:
  int64_t up_ = 1, down_ = 1;  // output frame j reads input position j * down_ / up_
  int halfTaps_ = 0;           // taps each side of the input position
  std::vector<float> table_;   // per phase (j * down_ % up_): 2 * halfTaps_ weights
};

}  // namespace engine
