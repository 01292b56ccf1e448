#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::detail {

/// PCM as a stream carried it, before conversion to the mixer's format.
struct PcmSegment {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

/// Decodes MPEG audio bytes (MP3, and the MP1/MP2 layers libmpg123 also reads) into segments of
/// one format each: a stream may change rate or channel count midway. Decoding stops at the
/// first frame that cannot be decoded and keeps what came before, so a truncated file yields
/// its intact part. Fails with `error` set when no frame decodes or the stream holds more than
/// `maxSeconds` of audio.
bool DecodeMpegAudio(std::span<const uint8_t> bytes, double maxSeconds, std::vector<PcmSegment>& out,
                     std::string& error);

}  // namespace engine::detail
