#include "support/Mp3Fixture.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>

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
  uint32_t x = seed * 2654435761u + 1;
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      float v = (static_cast<float>(x) / 4294967296.0f - 0.5f) * 0.3f;
      if (i % (rate / 4) < 40) v += 0.4f;
      pcm.samples[static_cast<size_t>(i * channels + c)] = v;
    }
  }
  return pcm;
}

std::vector<uint8_t> EncodeMp3(const Pcm& pcm) {
  std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
  if (!lame) {
    ADD_FAILURE() << "lame_init failed";
    return {};
  }
  lame_set_num_channels(lame.get(), pcm.channels);
  lame_set_in_samplerate(lame.get(), pcm.rate);
  lame_set_out_samplerate(lame.get(), pcm.rate);
  lame_set_mode(lame.get(), pcm.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), pcm.rate >= 32000 ? 128 : 64);
  lame_set_quality(lame.get(), 7);
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) {
    ADD_FAILURE() << "lame_init_params refused " << pcm.rate << " Hz, " << pcm.channels << " channels";
    return {};
  }
  const int frames = static_cast<int>(pcm.frames());
  std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 16384);
  int written = 0;
  if (pcm.channels == 2) {
    written = lame_encode_buffer_interleaved_ieee_float(lame.get(), pcm.samples.data(), frames, out.data(),
                                                        static_cast<int>(out.size()));
  } else {
    written = lame_encode_buffer_ieee_float(lame.get(), pcm.samples.data(), pcm.samples.data(), frames,
                                            out.data(), static_cast<int>(out.size()));
  }
  if (written < 0) {
    ADD_FAILURE() << "lame_encode_buffer failed: " << written;
    return {};
  }
  int flushed = lame_encode_flush(lame.get(), out.data() + written, static_cast<int>(out.size()) - written);
  if (flushed < 0) {
    ADD_FAILURE() << "lame_encode_flush failed: " << flushed;
    return {};
  }
  out.resize(static_cast<size_t>(written + flushed));
  // The encoder left room for its info frame at the start; put the final one there.
  unsigned char tag[8192];
  size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
  if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= out.size()) std::copy_n(tag, tagSize, out.begin());
  return out;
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
