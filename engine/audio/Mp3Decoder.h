#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::detail {

/// PCM as a stream carried it, before conversion to the mixer's format.
struct PcmSegment {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved, full scale at 32768
};

/// Decodes MPEG audio bytes (MP3, and the MP1/MP2 layers libmpg123 also reads) into segments of
/// one format each: a stream may change rate or channel count midway. Decoding stops at the
/// first frame that cannot be decoded and keeps what came before, so a truncated file yields
/// its intact part. Fails with `error` set when no frame decodes or the stream holds more than
/// `maxSeconds` of audio.
bool DecodeMpegAudio(std::span<const uint8_t> bytes, double maxSeconds, std::vector<PcmSegment>& out,
                     std::string& error);

/// A stream's format and length, known without decoding its audio.
struct PcmLength {
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;  // sample frames, one per channel group
};

/// Reads the frame headers of MPEG audio bytes, not their audio: the format of the first frame
/// and the length that DecodeMpegAudio gives, to the sample. Nothing when the headers cannot be
/// trusted to tell it: no frame, no length stated by the encoder, or frames that do not add up
/// to it (a stream cut short or damaged, where decoding loses or keeps frames the scan counts
/// otherwise); such a stream is decoded instead. About a fiftieth of the cost of decoding.
std::optional<PcmLength> MeasureMpegAudio(std::span<const uint8_t> bytes);

}  // namespace engine::detail
