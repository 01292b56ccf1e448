#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

/// Writes the mix on the game clock to a 16-bit stereo WAV file (`--audio-out`). The header's
/// sizes are filled in by close(), which the mixer calls when it goes.
class WavFileOutput final : public AudioOutput {
 public:
  explicit WavFileOutput(std::string path);
  ~WavFileOutput() override;
  WavFileOutput(const WavFileOutput&) = delete;
  WavFileOutput& operator=(const WavFileOutput&) = delete;

  /// False when the file could not be created; error() says why and writes do nothing.
  [[nodiscard]] bool isOpen() const noexcept { return file_ != nullptr; }
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  /// Sample frames written so far.
  [[nodiscard]] int64_t framesWritten() const noexcept { return frames_; }

  [[nodiscard]] bool pullsSamples() const noexcept override { return false; }
  void write(std::span<const float> samples) override;
  void close() override;

 private:
  void fail(const std::string& what);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string error_;
  int64_t frames_ = 0;
  std::vector<int16_t> buffer_;  // kept between writes
};

}  // namespace engine
