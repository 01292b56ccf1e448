/*
 * Turns float samples into 16-bit little-endian PCM behind a 44-byte header written up front. The
 * constructor opens the file, write() converts and appends blocks while counting frames, and
 * close() seeks back to put the final sizes in the header. An open file_ is the state they share:
 * once close() or fail() has cleared it, later writes and closes return at once, so the destructor
 * can close again.
 */
#include "engine/audio/WavFileOutput.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/RunOutcome.h"

namespace engine {

namespace {

constexpr int kBytesPerFrame = AudioClip::kChannels * 2;
constexpr long kHeaderBytes = 44;
// The RIFF sizes are 32-bit: about 6.7 hours of 16-bit stereo at 44.1 kHz.
constexpr int64_t kMaxFrames = (int64_t{0xFFFFFFFF} - (kHeaderBytes - 8)) / kBytesPerFrame;

// Stores the low 16 bits byte by byte, low byte first, so the header comes out little-endian on
// every host.
void Put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

std::string LastError() { return std::generic_category().message(errno); }

}  // namespace

WavFileOutput::WavFileOutput(std::string path) : path_(std::move(path)) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    error_ = fmt::format("Cannot write the audio file {}: {}", path_, LastError());
    return;
  }
  // Sizes stay 0 until close(): a run that dies midway leaves a file that says it is empty
  // rather than one that claims samples it does not hold.
  unsigned char header[kHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                        'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(header + 16, 16);  // fmt chunk size
  Put16(header + 20, 1);   // integer PCM
  Put16(header + 22, AudioClip::kChannels);
  Put32(header + 24, AudioClip::kFrequency);
  Put32(header + 28, AudioClip::kFrequency * kBytesPerFrame);
  Put16(header + 32, kBytesPerFrame);
  Put16(header + 34, 16);
  std::copy_n("data", 4, header + 36);
  // The RIFF size leaves out its own first 8 bytes, so with no samples it is 44 - 8 = 36; the data
  // size at offset 40 stays 0.
  Put32(header + 4, kHeaderBytes - 8);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) fail("cannot write the header");
  buffer_.reserve(8192);
}

WavFileOutput::~WavFileOutput() { close(); }

void WavFileOutput::write(std::span<const float> samples) {
  if (!file_) return;
  int64_t frames = static_cast<int64_t>(samples.size() / AudioClip::kChannels);
  // A block that would pass the limit is dropped whole, and closing here makes later writes return
  // above, so the warning appears once.
  if (frames_ + frames > kMaxFrames) {
    Log::Warning(fmt::format(
        "The audio file {} reached the WAV size limit; the rest of the run is not recorded", path_));
    close();
    return;
  }
  buffer_.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    float s = std::clamp(samples[i], -1.0f, 1.0f);
    // Full scale maps to 32767 and -1 to -32767, so -32768 never occurs. The unsigned type keeps
    // the byte swap below free of sign extension.
    auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s * 32767.0f)));
    if constexpr (std::endian::native == std::endian::big) v = static_cast<uint16_t>((v >> 8) | (v << 8));
    buffer_[i] = static_cast<int16_t>(v);
  }
  if (std::fwrite(buffer_.data(), sizeof(int16_t), buffer_.size(), file_) != buffer_.size()) {
    fail(fmt::format("write failed: {}", LastError()));
    return;
  }
  frames_ += frames;
}

void WavFileOutput::close() {
  if (!file_) return;
  const auto dataBytes = static_cast<uint32_t>(frames_ * kBytesPerFrame);
  unsigned char size[4];
  bool ok = true;
  // 44100 frames give 176400 data bytes and a RIFF size of 176436; kMaxFrames keeps both within 32
  // bits.
  Put32(size, dataBytes + kHeaderBytes - 8);
  ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  Put32(size, dataBytes);
  ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  if (!ok) {
    fail(fmt::format("cannot complete the header: {}", LastError()));
    return;
  }
  // fclose flushes what is still buffered, so a full disk may only show up here.
  if (std::fclose(std::exchange(file_, nullptr)) != 0) {
    error_ = fmt::format("Cannot write the audio file {}: {}", path_, LastError());
    RunOutcome::OutputFailed("--audio-out", error_);
  }
}

// Needs file_ open, since it closes it. Callers build `what` first, so errno is read before fclose
// can change it.
void WavFileOutput::fail(const std::string& what) {
  error_ = fmt::format("Cannot write the audio file {}: {}", path_, what);
  std::fclose(std::exchange(file_, nullptr));
  // A WAV cut short is not the run's sound: the run fails instead of passing for a recording.
  RunOutcome::OutputFailed("--audio-out", error_);
}

}  // namespace engine
