/*
 * Makes PCM from formulas and turns it into MP3 bytes and files for the audio tests. WriteMp3
 * chains the steps: EncodeMp3 hands the samples to the engine's encoder and WriteFile stores the
 * bytes in the test's folder. No clock or random device is read, so equal arguments give equal
 * samples.
 */
#include "support/Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>

#include "engine/audio/Mp3Encoder.h"

namespace test {

Pcm Sine(double seconds, double hz, float amplitude, int rate, int channels) {
  Pcm pcm{rate, channels, {}};
  const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
  pcm.samples.resize(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    auto v =
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) pcm.samples[static_cast<size_t>(i * channels + c)] = v;
  }
  return pcm;
}

Pcm NoiseWithClicks(double seconds, uint32_t seed, int rate, int channels) {
  Pcm pcm{rate, channels, {}};
  const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
  pcm.samples.resize(static_cast<size_t>(frames * channels));
  // Xorshift never leaves zero; the + 1 makes seed 0 start from 1.
  uint32_t x = seed * 2654435761u + 1;
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      float v = (static_cast<float>(x) / 4294967296.0f - 0.5f) * 0.3f;
      // At 44100 Hz rate / 4 is 11025, so frames 0 to 39, 11025 to 11064 and so on are raised.
      if (i % (rate / 4) < 40) v += 0.4f;
      pcm.samples[static_cast<size_t>(i * channels + c)] = v;
    }
  }
  return pcm;
}

std::vector<uint8_t> EncodeMp3(const Pcm& pcm) {
  std::string error;
  std::vector<uint8_t> mp3 = engine::EncodeMp3(pcm.samples, pcm.rate, pcm.channels, &error);
  // The test fails but carries on: WriteMp3 then writes an empty file.
  if (mp3.empty()) ADD_FAILURE() << error;
  return mp3;
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string WriteMp3(const TempDir& dir, const std::string& name, const Pcm& pcm) {
  return WriteFile(dir, name, EncodeMp3(pcm));
}

}  // namespace test
