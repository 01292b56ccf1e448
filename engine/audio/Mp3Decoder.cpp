// The libmpg123 backend: the only file that includes its header.
#include "engine/audio/Mp3Decoder.h"

#include <fmt/format.h>
#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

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

using ReadFn = mpg123_ssize_t (*)(void*, void*, size_t);
using SeekFn = off_t (*)(void*, off_t, int);

// A file read through the same callbacks: it is kept open for as long as it streams.
mpg123_ssize_t ReadFile(void* handle, void* buffer, size_t bytes) {
  size_t n = std::fread(buffer, 1, bytes, static_cast<std::FILE*>(handle));
  if (n == 0 && std::ferror(static_cast<std::FILE*>(handle))) return -1;
  return static_cast<mpg123_ssize_t>(n);
}

off_t SeekFile(void* handle, off_t offset, int whence) {
  auto* f = static_cast<std::FILE*>(handle);
  if (fseeko(f, offset, whence) != 0) return -1;
  return ftello(f);
}

HandlePtr OpenReader(void* source, ReadFn read, SeekFn seek, std::string& error);

// Opens `stream` for 16-bit output at whatever rate and channel count it has.
HandlePtr OpenStream(MemoryStream& stream, std::string& error) {
  if (stream.size == 0) {
    error = "it is empty";
    return nullptr;
  }
  return OpenReader(&stream, ReadMemory, SeekMemory, error);
}

HandlePtr OpenReader(void* source, ReadFn read, SeekFn seek, std::string& error) {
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
  // Exact seeks decode a few frames before the one sought, for the bit reservoir and the
  // filter bank's overlap: a frame's audio can draw on up to 511 bytes of the frames before
  // it, which at 32 kbit/s is five frames back. Measured on the songs: with none, a seek gives
  // other values for up to a thousand samples.
  mpg123_param(mh.get(), MPG123_PREFRAMES, 6, 0.0);
  if (mpg123_replace_reader_handle(mh.get(), read, seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh.get(), source) != MPG123_OK) {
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
      // The bytes bound it too: the start of a download checked for audio states the whole
      // song's length (5 MB of samples for 16 KB). Twelve frames a byte is 32 kbit/s at 44.1 kHz;
      // a stream packed tighter than that grows its buffer instead.
      const off_t length = std::min<off_t>(mpg123_length(mh.get()), static_cast<off_t>(bytes.size()) * 12 + 1152);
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

struct Mp3Stream::Impl {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, std::fclose};
  std::vector<uint8_t> bytes;
  MemoryStream memory{nullptr, 0, 0};
  HandlePtr handle;
};

namespace {

// The checks a stream passes to be decoded as it plays; false when it fails them but may still
// decode whole.
bool Streamable(mpg123_handle* mh, int wantRate, int64_t& frames) {
  long rate = 0;
  int channels = 0, encoding = 0;
  // Stereo only: a mono stream's seeks are not exact to the value. Measured on 181 seeks into a
  // mono file, every one that landed in an odd frame after an even count of decoded frames (or
  // the other way round) came out a few samples one step off, as the decoder's filter bank
  // alternates its buffer halves for one channel; stereo came out exact every time.
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate != wantRate || channels != 2 ||
      encoding != MPG123_ENC_SIGNED_16)
    return false;
  // As MeasureMpegAudio: the stated length, confirmed by a scan of every frame header (which
  // also gives the frame index that exact seeks need).
  const off_t stated = mpg123_length(mh);
  if (mpg123_scan(mh) != MPG123_OK) return false;
  const off_t counted = mpg123_length(mh);
  if (counted <= 0 || counted != stated) return false;
  frames = static_cast<int64_t>(counted);
  return mpg123_seek(mh, 0, SEEK_SET) == 0;
}

}  // namespace

Mp3Stream::Mp3Stream(std::unique_ptr<Impl> impl, int64_t frames) : impl_(std::move(impl)), frames_(frames) {}

Mp3Stream::~Mp3Stream() = default;

std::unique_ptr<Mp3Stream> Mp3Stream::OpenFile(const std::string& path, int rate, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->file.reset(std::fopen(path.c_str(), "rb"));
  if (!impl->file) {
    error = std::strerror(errno);
    return nullptr;
  }
  impl->handle = OpenReader(impl->file.get(), ReadFile, SeekFile, error);
  int64_t frames = 0;
  if (!impl->handle || !Streamable(impl->handle.get(), rate, frames)) return nullptr;
  return std::unique_ptr<Mp3Stream>(new Mp3Stream(std::move(impl), frames));
}

std::unique_ptr<Mp3Stream> Mp3Stream::OpenBytes(std::vector<uint8_t> bytes, int rate, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  impl->memory = MemoryStream{impl->bytes.data(), impl->bytes.size(), 0};
  impl->handle = OpenStream(impl->memory, error);
  int64_t frames = 0;
  if (!impl->handle || !Streamable(impl->handle.get(), rate, frames)) return nullptr;
  return std::unique_ptr<Mp3Stream>(new Mp3Stream(std::move(impl), frames));
}

bool Mp3Stream::seek(int64_t frame) {
  return mpg123_seek(impl_->handle.get(), static_cast<off_t>(frame), SEEK_SET) == static_cast<off_t>(frame);
}

int64_t Mp3Stream::read(int16_t* out, int64_t maxFrames) {
  const size_t want = static_cast<size_t>(maxFrames) * 2 * sizeof(int16_t);
  size_t filled = 0;
  while (filled < want) {
    size_t got = 0;
    const int r = mpg123_read(impl_->handle.get(), reinterpret_cast<unsigned char*>(out) + filled, want - filled, &got);
    filled += got;
    // A new format midway is not streamed (the open checked the first): it ends the stream.
    if (r != MPG123_OK) break;
  }
  return static_cast<int64_t>(filled / (2 * sizeof(int16_t)));
}

}  // namespace engine::detail
