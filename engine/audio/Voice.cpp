#include "engine/audio/Voice.h"

#include <algorithm>

namespace engine::detail {

void Settle(Voice& voice) noexcept {
  if (voice.state != PlayState::Playing) return;
  const int64_t length = voice.clip ? voice.clip->samples() : 0;
  if (length == 0) {
    voice.state = PlayState::Stopped;
    voice.position = 0;
    return;
  }
  if (voice.position < length) return;
  if (voice.loop) {
    voice.position %= length;
  } else {
    voice.state = PlayState::Stopped;
    voice.position = 0;
  }
}

namespace {

void Jump(Voice& voice, PlayState state, int64_t position) noexcept {
  voice.state = state;
  voice.position = position;
  voice.rampIn = 0;
  voice.tailLeft = 0;
}

}  // namespace

void SetTransport(Voice& voice, PlayState state, int64_t position) noexcept {
  const bool wasPlaying = voice.state == PlayState::Playing;
  const bool playing = state == PlayState::Playing;
  const bool moved = position != voice.position;
  if (voice.fade <= 0) return Jump(voice, state, position);
  if (wasPlaying && (!playing || moved) && voice.clip && voice.clip->samples() > 0) {
    voice.tailPosition = voice.position;
    voice.tailLeft = voice.fade;
    voice.tailGain = voice.gain;
  }
  if (playing && (!wasPlaying || moved)) voice.rampIn = voice.fade;
  voice.state = state;
  voice.position = position;
}

namespace {

// The fade-out tail: plays on from where the voice stopped, ramping down, without moving it.
void MixTail(Voice& voice, float* out, int64_t frames) noexcept {
  const int64_t length = voice.clip ? voice.clip->samples() : 0;
  if (length == 0) {
    voice.tailLeft = 0;
    return;
  }
  const float* data = voice.clip->data().data();
  const int64_t n = std::min<int64_t>(frames, voice.tailLeft);
  for (int64_t i = 0; i < n; ++i) {
    if (voice.tailPosition >= length) {
      if (!voice.loop) {
        voice.tailLeft = 0;
        return;
      }
      voice.tailPosition = 0;
    }
    const float k = voice.tailGain * static_cast<float>(voice.tailLeft - i) / static_cast<float>(voice.fade);
    out[i * 2] += data[voice.tailPosition * 2] * k;
    out[i * 2 + 1] += data[voice.tailPosition * 2 + 1] * k;
    ++voice.tailPosition;
  }
  voice.tailLeft -= static_cast<int32_t>(n);
}

}  // namespace

void MixVoice(Voice& voice, float* out, int64_t frames) noexcept {
  if (voice.tailLeft > 0) MixTail(voice, out, frames);
  Settle(voice);
  if (voice.state != PlayState::Playing) return;
  const float* data = voice.clip->data().data();
  const int64_t length = voice.clip->samples();
  const float gain = voice.gain;
  int64_t done = 0;
  while (done < frames) {
    const int64_t n = std::min(frames - done, length - voice.position);
    // A silent voice still advances: muting or a volume of 0 must not put it out of step.
    if (gain != 0) {
      const float* src = data + voice.position * 2;
      float* dst = out + done * 2;
      int64_t i = 0;
      for (; voice.rampIn > 0 && i < n; ++i, --voice.rampIn) {
        const float k = gain * static_cast<float>(voice.fade - voice.rampIn + 1) / static_cast<float>(voice.fade);
        dst[i * 2] += src[i * 2] * k;
        dst[i * 2 + 1] += src[i * 2 + 1] * k;
      }
      for (i *= 2; i < n * 2; ++i) dst[i] += src[i] * gain;
    } else {
      voice.rampIn = std::max<int32_t>(0, voice.rampIn - static_cast<int32_t>(n));
    }
    voice.position += n;
    done += n;
    if (voice.position == length) {
      if (!voice.loop) {
        voice.state = PlayState::Stopped;
        voice.position = 0;
        return;
      }
      voice.position = 0;
    }
  }
}

}  // namespace engine::detail
