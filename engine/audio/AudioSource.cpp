#include "engine/audio/AudioSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {

using detail::PlayState;

AudioSource::AudioSource() { AudioMixer::Register(this); }

// The mixer may be mixing on its audio thread right now: leaving its list under its lock is
// what makes it safe for the component to go.
AudioSource::~AudioSource() { AudioMixer::Unregister(this); }

void AudioSource::Play() {
  if (state_ == PlayState::Playing || !clip || clip->samples() == 0) return;
  if (!isActiveAndEnabled()) {
    Log::Warning(
        fmt::format("The audio source on '{}' cannot play while it is inactive or disabled", name()));
    return;
  }
  editTransport(PlayState::Playing, position_);
}

void AudioSource::Pause() {
  if (state_ == PlayState::Playing) editTransport(PlayState::Paused, position_);
}

void AudioSource::UnPause() {
  if (state_ == PlayState::Paused) editTransport(PlayState::Playing, position_);
}

void AudioSource::Stop() { editTransport(PlayState::Stopped, 0); }

float AudioSource::time() const noexcept {
  return static_cast<float>(static_cast<double>(position_) / AudioClip::kFrequency);
}

void AudioSource::setTime(float seconds) {
  // Nearest, not truncated: a float of seconds read back from time() lies within a third of a
  // sample of the position it came from (below 256 s), and truncation would lose one sample
  // about half the time.
  double samples =
      std::isfinite(seconds) ? std::round(static_cast<double>(seconds) * AudioClip::kFrequency) : 0.0;
  setTimeSamples(static_cast<int64_t>(std::clamp(samples, 0.0, 9.0e15)));
}

void AudioSource::setTimeSamples(int64_t samples) { editTransport(state_, std::max<int64_t>(samples, 0)); }

void AudioSource::onDisable() { Stop(); }

void AudioSource::editTransport(PlayState state, int64_t position) {
  state_ = state;
  position_ = position;
  transportEdited_ = true;
}

}  // namespace engine
