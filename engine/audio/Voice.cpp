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

void MixVoice(Voice& voice, float* out, int64_t frames) noexcept {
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
      for (int64_t i = 0; i < n * 2; ++i) dst[i] += src[i] * gain;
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
