#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/Fwd.h"

namespace engine {

namespace detail {
class ClipStream;
}

/// Decoded sound: interleaved stereo PCM at the mixer's rate, as 16-bit samples (decoded MP3
/// files: half the memory of floats) or as floats (sound made in code). Clips are immutable once
/// made and shared between the sources that play them. A long song can instead be decoded as it
/// plays (Keep::Streamed): the clip then holds a few seconds of it at a time.
class AudioClip {
 public:
  /// Every clip is stored at the mixer's rate and channel count, converted on load, so mixing
  /// never resamples and a position in samples means the same thing in every clip.
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;

  /// What a load keeps of the sound.
  enum class Keep {
    Samples,     // decoded, to be heard
    // To be heard, decoded as it plays into a ring of a few seconds, where the file allows it
    // exactly (stereo at the mixer's rate, a length that its headers state and confirm) and is
    // longer than twice the ring; decoded whole (Samples) otherwise.
    Streamed,
    LengthOnly,  // measured from the frame headers: for a process whose output wants no samples
  };

  /// 16-bit samples read as floats: full scale is 32768.
  static constexpr float kPcm16Scale = 1.0f / 32768;

  /// Takes interleaved stereo samples at kFrequency (an odd count loses its last value).
  AudioClip(std::string name, std::vector<float> interleaved);
  AudioClip(std::string name, std::vector<int16_t> interleaved);
  /// A clip known by its length alone: it plays, loops and seeks like any other, and a mix
  /// reads it as silence.
  AudioClip(std::string name, int64_t samples);
  /// A clip decoded as it plays, through `stream` (started already).
  AudioClip(std::string name, std::unique_ptr<detail::ClipStream> stream);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  /// Length in sample frames (one frame holds both channels).
  [[nodiscard]] int64_t samples() const noexcept { return samples_; }
  /// Length in seconds.
  [[nodiscard]] float length() const noexcept {
    return static_cast<float>(static_cast<double>(samples()) / kFrequency);
  }
  [[nodiscard]] int frequency() const noexcept { return kFrequency; }
  [[nodiscard]] int channels() const noexcept { return kChannels; }
  /// The interleaved float samples, left then right, of a clip made from floats; empty for
  /// one kept in 16 bits (pcm16) and for one loaded with Keep::LengthOnly.
  [[nodiscard]] std::span<const float> data() const noexcept { return data_; }
  /// The interleaved 16-bit samples of a clip decoded whole; empty for one made from floats and
  /// for a streamed one.
  [[nodiscard]] std::span<const int16_t> pcm16() const noexcept { return pcm16_; }
  [[nodiscard]] bool hasSamples() const noexcept { return !data_.empty() || !pcm16_.empty() || stream_; }
  /// The ring of a clip decoded as it plays; null for one held whole.
  [[nodiscard]] detail::ClipStream* stream() const noexcept { return stream_.get(); }
  /// Interleaved value `index` (2 * frame + channel) as a float, of a clip held whole.
  [[nodiscard]] float sample(size_t index) const noexcept {
    return pcm16_.empty() ? data_[index] : static_cast<float>(pcm16_[index]) * kPcm16Scale;
  }
  /// The memory the samples take (a streamed clip's ring).
  [[nodiscard]] size_t sampleBytes() const noexcept;

  /// Decodes an MP3 file; the clip is named after the file without folder and extension. On
  /// failure returns null and sets `error` to a line that names the file and the reason.
  static std::shared_ptr<const AudioClip> LoadFile(const std::string& path, std::string& error,
                                                   Keep keep = Keep::Samples);
  /// Decodes MP3 bytes held in memory. A stream cut short keeps what decodes; one without a
  /// single audio frame fails.
  static std::shared_ptr<const AudioClip> Decode(std::span<const uint8_t> mp3, std::string name,
                                                 std::string& error, Keep keep = Keep::Samples);

 private:
  std::string name_;
  std::vector<float> data_;
  std::vector<int16_t> pcm16_;
  std::unique_ptr<detail::ClipStream> stream_;
  int64_t samples_ = 0;
};

}  // namespace engine
