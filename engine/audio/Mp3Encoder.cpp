/*
 * Turns float PCM into a complete MP3 in memory with LAME, in one pass: configure, encode, flush,
 * then write the final info frame over the space reserved at the front. Each failure leaves
 * through one helper that returns an empty vector, and the encoder handle closes itself on every
 * path.
 */
#include "engine/audio/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>

namespace engine {

namespace {
std::vector<uint8_t> Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return {};
}
}  // namespace

std::vector<uint8_t> EncodeMp3(std::span<const float> samples, int rate, int channels, std::string* error) {
  if (channels != 1 && channels != 2) return Fail(error, "the encoder takes mono or stereo");
  std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
  if (!lame) return Fail(error, "the encoder could not start");
  lame_set_num_channels(lame.get(), channels);
  // Equal input and output rates keep LAME from resampling, so the sample count stays the
  // caller's.
  lame_set_in_samplerate(lame.get(), rate);
  lame_set_out_samplerate(lame.get(), rate);
  lame_set_mode(lame.get(), channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), rate >= 32000 ? 128 : 64);
  lame_set_quality(lame.get(), 7);
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) {
    return Fail(error, "the encoder refused " + std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
  }
  // Frames count samples per channel; an incomplete last stereo pair is dropped, so 7 floats give
  // 3 frames.
  const int frames = static_cast<int>(samples.size() / static_cast<size_t>(channels));
  // Room for the encoded data and the flush together: 44100 frames get 55125 + 16384 = 71509
  // bytes.
  std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 16384);
  int written = channels == 2
                    ? lame_encode_buffer_interleaved_ieee_float(lame.get(), samples.data(), frames, out.data(),
                                                                static_cast<int>(out.size()))
                    : lame_encode_buffer_ieee_float(lame.get(), samples.data(), samples.data(), frames, out.data(),
                                                    static_cast<int>(out.size()));
  if (written < 0) return Fail(error, "encoding failed: " + std::to_string(written));
  int flushed = lame_encode_flush(lame.get(), out.data() + written, static_cast<int>(out.size()) - written);
  if (flushed < 0) return Fail(error, "flushing the encoder failed: " + std::to_string(flushed));
  out.resize(static_cast<size_t>(written + flushed));
  // The encoder left room for its info frame at the start; put the final one there.
  unsigned char tag[8192];
  // Only after the flush are the stream's totals known. A size above the buffer's means nothing
  // was copied.
  size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
  if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= out.size()) std::copy_n(tag, tagSize, out.begin());
  return out;
}

}  // namespace engine
