#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Encodes interleaved float PCM (mono or stereo) to a constant-bitrate MP3 with an info frame,
/// so that decoders drop the encoder's delay and padding. Empty, with `error` set, on failure.
/// Tests and tools use it to make real MP3 files whose content they know.
std::vector<uint8_t> EncodeMp3(std::span<const float> samples, int rate, int channels, std::string* error = nullptr);

}  // namespace engine
