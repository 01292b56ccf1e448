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

// A clip's samples as floats: float clips as they are, 16-bit ones scaled to full scale 1.
inline float ToFloat(float v) noexcept { return v; }
inline float ToFloat(int16_t v) noexcept { return static_cast<float>(v) * AudioClip::kPcm16Scale; }

// The fade-out tail: plays on from where the voice stopped, ramping down, without moving it.
// With `out` null it only advances.
template <class Sample>
void MixTailOf(Voice& voice, const Sample* data, float* out, int64_t frames) noexcept {
  const int64_t length = voice.clip->samples();
  const int64_t n = std::min<int64_t>(frames, voice.tailLeft);
  for (int64_t i = 0; i < n;) {
    if (voice.tailPosition >= length) {
      if (!voice.loop) {
        voice.tailLeft = 0;
        return;
      }
      voice.tailPosition = 0;
    }
    const int64_t run = std::min(n - i, length - voice.tailPosition);
    if (out != nullptr) {
      const Sample* src = data + voice.tailPosition * 2;
      for (int64_t j = 0; j < run; ++j) {
        const float k =
            voice.tailGain * static_cast<float>(voice.tailLeft - (i + j)) / static_cast<float>(voice.fade);
        out[(i + j) * 2] += ToFloat(src[j * 2]) * k;
        out[(i + j) * 2 + 1] += ToFloat(src[j * 2 + 1]) * k;
      }
    }
    voice.tailPosition += run;
    i += run;
  }
  voice.tailLeft -= static_cast<int32_t>(n);
}

void MixTail(Voice& voice, float* out, int64_t frames) noexcept {
  const int64_t length = voice.clip ? voice.clip->samples() : 0;
  if (length == 0) {
    voice.tailLeft = 0;
    return;
  }
  if (!voice.clip->pcm16().empty()) {
    MixTailOf(voice, voice.clip->pcm16().data(), out, frames);
  } else {
    MixTailOf(voice, voice.clip->data().data(), out, frames);
  }
}

// dst += src * gain over `count` floats. Restrict-qualified and in blocks of eight, which the
// compiler turns into vector code at -O2 (the plain loop stayed scalar: it could not rule out
// overlap and would not peel a remainder).
void AddScaled(float* __restrict dst, const float* __restrict src, int64_t count, float gain) noexcept {
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (int64_t j = 0; j < 8; ++j) dst[i + j] += src[i + j] * gain;
  }
  for (; i < count; ++i) dst[i] += src[i] * gain;
}

// The same from 16-bit samples, their scale folded into the gain (one multiply a sample).
void AddScaled(float* __restrict dst, const int16_t* __restrict src, int64_t count, float gain) noexcept {
  const float k = gain * AudioClip::kPcm16Scale;
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (int64_t j = 0; j < 8; ++j) dst[i + j] += static_cast<float>(src[i + j]) * k;
  }
  for (; i < count; ++i) dst[i] += static_cast<float>(src[i]) * k;
}

template <class Sample>
void MixPlaying(Voice& voice, const Sample* data, float* out, int64_t frames) noexcept {
  const int64_t length = voice.clip->samples();
  const float gain = voice.gain;
  int64_t done = 0;
  while (done < frames) {
    const int64_t n = std::min(frames - done, length - voice.position);
    // A silent voice still advances: muting or a volume of 0 must not put it out of step.
    if (gain != 0 && out != nullptr) {
      const Sample* src = data + voice.position * 2;
      float* dst = out + done * 2;
      int64_t i = 0;
      for (; voice.rampIn > 0 && i < n; ++i, --voice.rampIn) {
        const float k = gain * static_cast<float>(voice.fade - voice.rampIn + 1) / static_cast<float>(voice.fade);
        dst[i * 2] += ToFloat(src[i * 2]) * k;
        dst[i * 2 + 1] += ToFloat(src[i * 2 + 1]) * k;
      }
      AddScaled(dst + i * 2, src + i * 2, (n - i) * 2, gain);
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

}  // namespace

void MixVoice(Voice& voice, float* out, int64_t frames) noexcept {
  // A clip kept by its length alone is silence: the voice advances over it.
  if (voice.clip && !voice.clip->hasSamples()) out = nullptr;
  if (voice.tailLeft > 0) MixTail(voice, out, frames);
  Settle(voice);
  if (voice.state != PlayState::Playing) return;
  if (!voice.clip->pcm16().empty()) {
    MixPlaying(voice, voice.clip->pcm16().data(), out, frames);
  } else {
    MixPlaying(voice, voice.clip->data().data(), out, frames);
  }
}

}  // namespace engine::detail
