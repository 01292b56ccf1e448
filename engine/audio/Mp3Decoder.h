#pragma once
#include <cstdint>
#include <memory>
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

/// MPEG audio decoded a block at a time, for a clip that is decoded as it plays. It seeks to the
/// sample: what a read gives after a seek to frame f is, value for value, what a decode from the
/// start gives at f (the decoder primes itself on the frames before f). Only stereo streams at
/// the rate asked for whose headers state a length that they confirm are opened; the output is
/// interleaved stereo. One thread at a time.
class Mp3Stream {
 public:
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  /// Opens a file, kept open: a file moved or replaced meanwhile goes on reading as it was.
  /// Null when it cannot be streamed; `error` then says why when it cannot be read at all, and
  /// stays empty when a whole decode is the way (mono, another rate, a length not stated).
  static std::unique_ptr<Mp3Stream> OpenFile(const std::string& path, int rate, std::string& error);
  /// The same over bytes it keeps.
  static std::unique_ptr<Mp3Stream> OpenBytes(std::vector<uint8_t> bytes, int rate, std::string& error);

  /// Length in sample frames, as a whole decode gives it.
  [[nodiscard]] int64_t frames() const noexcept { return frames_; }
  /// Moves to sample frame `frame` (0 to frames()). False when the stream cannot get there.
  bool seek(int64_t frame);
  /// Decodes up to `maxFrames` stereo frames into `out` (2 values a frame). Returns how many;
  /// 0 at the end and on a frame that does not decode.
  int64_t read(int16_t* out, int64_t maxFrames);

 private:
  struct Impl;
  explicit Mp3Stream(std::unique_ptr<Impl> impl, int64_t frames);
  std::unique_ptr<Impl> impl_;
  int64_t frames_ = 0;
};

}  // namespace engine::detail
