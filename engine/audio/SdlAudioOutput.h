#pragma once
#include <cstdint>

#include "engine/audio/AudioOutput.h"

namespace engine {

struct SdlLibrary;

/// The sound card, through SDL2 (window host). Opened at the first frame, not before (loading
/// SDL2 then if the window has not), and reopened when the device disappears (a headset
/// unplugged); SDL's audio thread pulls the mix.
class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  [[nodiscard]] bool pullsSamples() const noexcept override { return true; }
  void poll(AudioMixer& mixer) override;
  void close() override;

  /// A device is open and playing.
  [[nodiscard]] bool isOpen() const noexcept { return device_ != 0; }
  /// Samples per device buffer, as the device granted it (0 when closed).
  [[nodiscard]] int bufferFrames() const noexcept { return bufferFrames_; }
  /// SDL's id of the open device (0 when closed).
  [[nodiscard]] uint32_t deviceId() const noexcept { return device_; }
  /// The system says an output device went away (the window host forwards the event): when it
  /// is ours, it is closed now and the default device opens at the next poll.
  void deviceRemoved(uint32_t deviceId);

 private:
  bool open(AudioMixer& mixer);
  void closeDevice();

  const SdlLibrary* sdl_ = nullptr;  // loaded by the first open
  uint32_t device_ = 0;
  int bufferFrames_ = 0;
  bool subsystemStarted_ = false;
  bool failureReported_ = false;
  uint64_t nextAttemptMs_ = 0;
};

}  // namespace engine
