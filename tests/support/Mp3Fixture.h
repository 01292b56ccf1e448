#pragma once
// Test fixtures for the audio module: PCM made in code, encoded to real MP3 with libmp3lame, so
// the tests run the real decoder on files whose content they know.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TestHost.h"

namespace test {

/// Interleaved float PCM at some rate and channel count.
struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;
  [[nodiscard]] int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
};

/// A sine of `hz` on every channel.
Pcm Sine(double seconds, double hz, float amplitude, int rate = 44100, int channels = 2);
/// Deterministic noise with a click every 0.25 s: nothing in it repeats, so a cross-correlation
/// has a single peak.
Pcm NoiseWithClicks(double seconds, uint32_t seed = 1, int rate = 44100, int channels = 2);

/// The PCM as a constant-bitrate MP3 with an info frame (so the decoder can drop the encoder's
/// delay and padding).
std::vector<uint8_t> EncodeMp3(const Pcm& pcm);
/// Writes bytes to `dir`/`name` and returns the path.
std::string WriteFile(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes);
/// EncodeMp3 written to `dir`/`name`.
std::string WriteMp3(const TempDir& dir, const std::string& name, const Pcm& pcm);

}  // namespace test
