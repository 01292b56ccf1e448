// The SDL2 audio backend: the only audio file that includes SDL.
#include "engine/audio/SdlAudioOutput.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <chrono>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// 1024 frames is 23 ms: short enough that a join or a pause lands within a frame or two of
// the game's request, long enough not to starve on a busy machine.
constexpr int kRequestedBufferFrames = 1024;
constexpr uint64_t kRetryMs = 2000;

void PullSamples(void* user, Uint8* stream, int len) {
  static_cast<AudioMixer*>(user)->mix(
      std::span<float>(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float)));
}

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

SdlAudioOutput::~SdlAudioOutput() { close(); }

void SdlAudioOutput::poll(AudioMixer& mixer) {
  if (device_ != 0) {
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return;
    // SDL marks a device that went away as stopped; its thread no longer pulls.
    Log::Warning("The audio device stopped; reopening the default device");
    closeDevice();
    nextAttemptMs_ = 0;
  }
  uint64_t now = NowMs();
  if (now < nextAttemptMs_) return;
  if (open(mixer)) {
    failureReported_ = false;
  } else {
    nextAttemptMs_ = now + kRetryMs;
  }
}

void SdlAudioOutput::deviceRemoved(uint32_t deviceId) {
  if (device_ == 0 || deviceId != device_) return;
  Log::Warning("The audio device was removed; reopening the default device");
  closeDevice();
  nextAttemptMs_ = 0;
}

bool SdlAudioOutput::open(AudioMixer& mixer) {
  if (!subsystemStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (!failureReported_)
        Log::Warning(fmt::format("No audio: SDL audio does not start: {}", SDL_GetError()));
      failureReported_ = true;
      return false;
    }
    subsystemStarted_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = AudioClip::kFrequency;
  want.format = AUDIO_F32SYS;
  want.channels = AudioClip::kChannels;
  want.samples = kRequestedBufferFrames;
  want.callback = PullSamples;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our float stereo at 44.1 kHz to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (!failureReported_)
      Log::Warning(fmt::format("No audio: cannot open the audio device: {}", SDL_GetError()));
    failureReported_ = true;
    return false;
  }
  bufferFrames_ = have.samples;
  SDL_PauseAudioDevice(device_, 0);
  Log::Info(
      fmt::format("Audio device open ({}, {} frames a buffer)", SDL_GetCurrentAudioDriver(), bufferFrames_));
  return true;
}

void SdlAudioOutput::closeDevice() {
  if (device_ == 0) return;
  // Returns once the audio thread has left the callback: the mixer is not touched after this.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  bufferFrames_ = 0;
}

void SdlAudioOutput::close() {
  closeDevice();
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemStarted_ = false;
}

}  // namespace engine
