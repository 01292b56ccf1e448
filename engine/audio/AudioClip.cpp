#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <system_error>

#include "engine/audio/ClipStream.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/Resampler.h"

namespace engine {

namespace {

// Longer than any song; a bound on what a damaged or hostile file can make us allocate
// (30 minutes of stereo float is about 640 MB).
constexpr double kMaxClipSeconds = 30 * 60;
// Checked before a file is read whole: half an hour at 256 kbit/s is under 60 MB.
constexpr uintmax_t kMaxClipFileBytes = uintmax_t{64} << 20;

// Mono is played on both channels; stereo is kept as it is.
std::vector<int16_t> ToStereo(std::vector<int16_t>&& samples, int channels) {
  if (channels == 2) return std::move(samples);
  std::vector<int16_t> stereo(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = samples[i];
  return stereo;
}

// Stereo at another rate, brought to the mixer's: the resampler works on floats, and its output
// is rounded back to 16 bits and clipped (its interpolation can overshoot full scale).
void ResampleInto(const std::vector<int16_t>& stereo, int rate, std::vector<int16_t>& pcm) {
  std::vector<float> in(stereo.size()), out;
  for (size_t i = 0; i < stereo.size(); ++i) in[i] = static_cast<float>(stereo[i]) * AudioClip::kPcm16Scale;
  Resampler(rate, AudioClip::kFrequency).run(in, out);
  pcm.reserve(pcm.size() + out.size());
  for (const float v : out) {
    const float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);  // a NaN stays NaN here
    pcm.push_back(scaled == scaled ? static_cast<int16_t>(std::lrint(scaled)) : int16_t{0});
  }
}

// A clip decoded as it plays from `stream`, or null when it is better decoded whole: too short
// to gain from a ring, or its first frames do not decode (the whole decode then says why).
std::shared_ptr<const AudioClip> StreamClip(std::unique_ptr<detail::Mp3Stream> stream, std::string name) {
  if (!stream || stream->frames() <= 2 * detail::ClipStream::kRingFrames) return nullptr;
  auto ring = std::make_unique<detail::ClipStream>(std::move(stream));
  std::string error;
  if (!ring->start(error)) return nullptr;
  return std::make_shared<const AudioClip>(std::move(name), std::move(ring));
}

// The clip, or null with the reason in `reason`.
std::shared_ptr<const AudioClip> DecodeClip(std::span<const uint8_t> mp3, std::string name, AudioClip::Keep keep,
                                            std::string& reason) {
  try {
    // A whole stream at the mixer's rate needs no decoding to be timed (mono and stereo have the
    // same length in frames); any other is decoded, so its length is the decoder's and the
    // resampler's to the sample.
    if (keep == AudioClip::Keep::LengthOnly) {
      const std::optional<detail::PcmLength> length = detail::MeasureMpegAudio(mp3);
      if (length && length->rate == AudioClip::kFrequency &&
          static_cast<double>(length->frames) <= kMaxClipSeconds * AudioClip::kFrequency)
        return std::make_shared<const AudioClip>(std::move(name), length->frames);
    }
    if (keep == AudioClip::Keep::Streamed) {
      std::string ignored;
      std::vector<uint8_t> copy(mp3.begin(), mp3.end());
      auto stream = detail::Mp3Stream::OpenBytes(std::move(copy), AudioClip::kFrequency, ignored);
      if (auto clip = StreamClip(std::move(stream), name)) return clip;
    }
    std::vector<detail::PcmSegment> segments;
    if (!detail::DecodeMpegAudio(mp3, kMaxClipSeconds, segments, reason)) return nullptr;
    std::vector<int16_t> pcm;
    if (segments.size() == 1 && segments[0].rate == AudioClip::kFrequency && segments[0].channels == 2) {
      // The usual file, already in the mixer's format: its buffer becomes the clip's.
      pcm = std::move(segments[0].samples);
      segments.clear();
    }
    for (detail::PcmSegment& segment : segments) {
      std::vector<int16_t> stereo = ToStereo(std::move(segment.samples), segment.channels);
      if (segment.rate == AudioClip::kFrequency) {
        pcm.insert(pcm.end(), stereo.begin(), stereo.end());
      } else {
        ResampleInto(stereo, segment.rate, pcm);
      }
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(pcm));
  } catch (const std::bad_alloc&) {
    reason = "not enough memory to decode it";
    return nullptr;
  }
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> interleaved)
    : name_(std::move(name)), data_(std::move(interleaved)) {
  if (data_.size() % kChannels != 0) data_.pop_back();
  samples_ = static_cast<int64_t>(data_.size() / kChannels);
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleaved)
    : name_(std::move(name)), pcm16_(std::move(interleaved)) {
  if (pcm16_.size() % kChannels != 0) pcm16_.pop_back();
  samples_ = static_cast<int64_t>(pcm16_.size() / kChannels);
}

AudioClip::AudioClip(std::string name, int64_t samples) : name_(std::move(name)), samples_(std::max<int64_t>(samples, 0)) {}

AudioClip::AudioClip(std::string name, std::unique_ptr<detail::ClipStream> stream)
    : name_(std::move(name)), stream_(std::move(stream)), samples_(stream_->frames()) {}

AudioClip::~AudioClip() = default;

size_t AudioClip::sampleBytes() const noexcept {
  return data_.size() * sizeof(float) + pcm16_.size() * sizeof(int16_t) + (stream_ ? stream_->ringBytes() : 0);
}

std::shared_ptr<const AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error, Keep keep) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = fmt::format("Cannot load the audio clip {}: it is a folder", path);
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("Cannot load the audio clip {}: {}", path, std::generic_category().message(errno));
    return nullptr;
  }
  if (uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxClipFileBytes) {
    error = fmt::format("Cannot load the audio clip {}: it is {} bytes, more than the {} MiB a clip file may hold",
                        path, size, kMaxClipFileBytes >> 20);
    return nullptr;
  }
  if (keep == Keep::Streamed) {
    // Straight from the file, which stays open while the clip lives: the song is never in
    // memory whole, neither encoded nor decoded.
    std::string ignored;
    std::string name = std::filesystem::path(path).stem().string();
    try {
      if (auto clip = StreamClip(detail::Mp3Stream::OpenFile(path, kFrequency, ignored), name)) return clip;
    } catch (const std::bad_alloc&) {
      // decoded whole below, which reports it if it also runs out
    }
  }
  std::vector<uint8_t> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    // In one read: the file's size is known and capped above.
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
  } else {
    // Not seekable (a pipe): read it as it comes.
    in.clear();
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) {
    error = fmt::format("Cannot load the audio clip {}: read error", path);
    return nullptr;
  }
  std::string reason;
  auto clip = DecodeClip(bytes, std::filesystem::path(path).stem().string(), keep, reason);
  if (!clip) error = fmt::format("Cannot load the audio clip {}: {}", path, reason);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Decode(std::span<const uint8_t> mp3, std::string name,
                                                   std::string& error, Keep keep) {
  std::string reason;
  std::string shown = name;
  auto clip = DecodeClip(mp3, std::move(name), keep, reason);
  if (!clip) error = fmt::format("Cannot decode the audio clip {}: {}", shown, reason);
  return clip;
}

}  // namespace engine
