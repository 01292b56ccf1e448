// The libmpg123 backend: the only file that includes its header.
#include "engine/audio/Mp3Decoder.h"

#include <fmt/format.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine::detail {

namespace {

// The decoder reads the bytes through these callbacks rather than a feed, so that it can seek:
// with a seekable stream it finds the encoder's info frame and the end of the stream, which is
// what lets it drop the encoder delay and padding (gapless decoding). Without that every layer
// of a song would start with about a thousand samples of silence of the encoder's choosing.
struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes) {
  auto* s = static_cast<MemoryStream*>(handle);
  size_t n = std::min(bytes, s->size - s->pos);
  if (n > 0) std::memcpy(buffer, s->data + s->pos, n);
  s->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(handle);
  long long base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<long long>(s->pos); break;
    case SEEK_END: base = static_cast<long long>(s->size); break;
    default: return -1;
  }
  long long target = base + static_cast<long long>(offset);
  if (target < 0 || target > static_cast<long long>(s->size)) return -1;
  s->pos = static_cast<size_t>(target);
  return static_cast<off_t>(target);
}

struct HandleDeleter {
  void operator()(mpg123_handle* h) const noexcept { mpg123_delete(h); }
};
using HandlePtr = std::unique_ptr<mpg123_handle, HandleDeleter>;

// Needed once per process by libmpg123 releases before 1.27 and harmless after.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// Opens `stream` for 16-bit output at whatever rate and channel count it has.
HandlePtr OpenStream(MemoryStream& stream, std::string& error) {
  if (stream.size == 0) {
    error = "it is empty";
    return nullptr;
  }
  InitLibrary();
  int code = MPG123_OK;
  HandlePtr mh(mpg123_new(nullptr, &code));
  if (!mh) {
    error = fmt::format("the MP3 decoder cannot start: {}", mpg123_plain_strerror(code));
    return nullptr;
  }
  mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // 16-bit output at whatever rate and channel count the stream has: songs are kept in it, at
  // half the memory of float samples (a song's five layers are 53 MB as float), and the
  // library rounds and clips its own synthesis into it. Conversion to the mixer's rate and
  // channels is ours, because the library's own resampler does not interpolate.
  mpg123_format_none(mh.get());
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_replace_reader_handle(mh.get(), ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh.get(), &stream) != MPG123_OK) {
    error = fmt::format("the MP3 decoder cannot open the data: {}", mpg123_strerror(mh.get()));
    return nullptr;
  }
  return mh;
}

}  // namespace

bool DecodeMpegAudio(std::span<const uint8_t> bytes, double maxSeconds, std::vector<PcmSegment>& out,
                     std::string& error) {
  out.clear();
  MemoryStream stream{bytes.data(), bytes.size(), 0};
  HandlePtr mh = OpenStream(stream, error);
  if (!mh) return false;

  std::vector<unsigned char> block(std::max<size_t>(mpg123_outblock(mh.get()), 16384));
  PcmSegment* current = nullptr;
  double seconds = 0;
  std::string failure;
  for (;;) {
    size_t got = 0;
    int r = mpg123_read(mh.get(), block.data(), block.size(), &got);
    if (got > 0 && current != nullptr) {
      size_t count = got / sizeof(int16_t);
      size_t old = current->samples.size();
      current->samples.resize(old + count);
      std::memcpy(current->samples.data() + old, block.data(), count * sizeof(int16_t));
      seconds += static_cast<double>(count) / current->channels / current->rate;
      if (seconds > maxSeconds) {
        error = fmt::format("the stream is longer than {:.0f} minutes", maxSeconds / 60);
        out.clear();
        return false;
      }
    }
    if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh.get(), &rate, &channels, &encoding);
      if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
        failure = fmt::format("unsupported sample format ({} Hz, {} channels)", rate, channels);
        break;
      }
      if (current == nullptr || !current->samples.empty()) current = &out.emplace_back();
      current->rate = static_cast<int>(rate);
      current->channels = channels;
      // The stream's length (exact with the encoder's info frame, which a seekable stream lets
      // the decoder find; estimated otherwise) sizes the buffer once: growing it by doubling
      // asked for about five times the audio's size, all of it written and copied again.
      const off_t length = mpg123_length(mh.get());
      if (length > 0 && static_cast<double>(length) <= maxSeconds * static_cast<double>(rate))
        current->samples.reserve(static_cast<size_t>(length) * static_cast<size_t>(channels));
      continue;
    }
    if (r == MPG123_OK) continue;
    if (r != MPG123_DONE && r != MPG123_NEED_MORE) failure = mpg123_strerror(mh.get());
    break;
  }
  std::erase_if(out, [](const PcmSegment& s) { return s.samples.empty(); });
  if (out.empty()) {
    error = failure.empty() ? "it holds no MP3 audio frame" : "no MP3 audio frame decodes (" + failure + ")";
    return false;
  }
  // A failure after some audio is the end of a cut-short stream: keep what decoded.
  return true;
}

std::optional<PcmLength> MeasureMpegAudio(std::span<const uint8_t> bytes) {
  MemoryStream stream{bytes.data(), bytes.size(), 0};
  std::string error;
  HandlePtr mh = OpenStream(stream, error);
  if (!mh) return std::nullopt;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16)
    return std::nullopt;
  // Before the scan the length is what the encoder's info frame states (or a guess from the
  // size); the scan walks every frame header and counts, trimming delay and padding as decoding
  // does. They agree only for a whole stream that states its length.
  const off_t stated = mpg123_length(mh.get());
  if (mpg123_scan(mh.get()) != MPG123_OK) return std::nullopt;
  const off_t counted = mpg123_length(mh.get());
  if (counted <= 0 || counted != stated) return std::nullopt;
  return PcmLength{static_cast<int>(rate), channels, static_cast<int64_t>(counted)};
}

}  // namespace engine::detail
