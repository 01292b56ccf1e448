// The SDL2 audio backend: the only audio file that includes SDL.
#include "engine/audio/SdlAudioOutput.h"

#include <fmt/format.h>

#include <chrono>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlLibrary.h"
#include "engine/platform/SharedLibrary.h"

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

// ALSA's library prints every problem it meets to stderr itself: on a machine without a sound
// card (Xvfb, a server) SDL's attempt at it leaves lines of "ALSA lib ... cannot find card"
// before SDL reports that no device opens, which our own one warning says already. ALSA's
// message handler is process-wide and SDL's dlopen finds the copy loaded here, so setting it
// before SDL starts its audio quiets SDL's use of ALSA too. Without ALSA there is nothing to quiet.
#ifndef __EMSCRIPTEN__  // the browser's audio has no ALSA (and its build no dlopen)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietAlsa() {
#ifndef __EMSCRIPTEN__
  static bool done = false;
  if (done) return;
  done = true;
  static SharedLibrary alsa;
  std::string error;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  int (*setHandler)(Handler) = nullptr;
  if (alsa.open("libasound.so.2", error) && alsa.resolve(setHandler, "snd_lib_error_set_handler", error)) {
    setHandler(&IgnoreAlsaMessage);
  }
#endif
}

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

SdlAudioOutput::~SdlAudioOutput() { close(); }

void SdlAudioOutput::poll(AudioMixer& mixer) {
  if (device_ != 0) {
    if (sdl_->GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return;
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
  if (!sdl_) {
    std::string why;
    sdl_ = SdlLibrary::Load(why);
    if (!sdl_) {
      if (!failureReported_) Log::Warning("No audio: " + why);
      failureReported_ = true;
      return false;
    }
  }
  if (!subsystemStarted_) {
    QuietAlsa();
    if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (!failureReported_)
        Log::Warning(fmt::format("No audio: SDL audio does not start: {}", sdl_->GetError()));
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
  device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (!failureReported_)
      Log::Warning(fmt::format("No audio: cannot open the audio device: {}", sdl_->GetError()));
    failureReported_ = true;
    return false;
  }
  bufferFrames_ = have.samples;
  sdl_->PauseAudioDevice(device_, 0);
  Log::Info(fmt::format("Audio device open ({}, {} frames a buffer)", sdl_->GetCurrentAudioDriver(),
                        bufferFrames_));
  return true;
}

void SdlAudioOutput::closeDevice() {
  if (device_ == 0) return;
  // Returns once the audio thread has left the callback: the mixer is not touched after this.
  sdl_->CloseAudioDevice(device_);
  device_ = 0;
  bufferFrames_ = 0;
}

void SdlAudioOutput::close() {
  closeDevice();
  if (subsystemStarted_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
  subsystemStarted_ = false;
}

}  // namespace engine
