#include "engine/audio/Voice.h"

#include <algorithm>

#include "engine/audio/ClipStream.h"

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

// Frames that lie one after another: `frames` of them from `data`, or silence with `data` null.
template <class Sample>
struct SampleRunOf {
  const Sample* data;
  int64_t frames;
};

// The fade-out tail: plays on from where the voice stopped, ramping down, without moving it.
// With `out` null it only advances.
template <class Source>
void MixTailOf(Voice& voice, const Source& source, float* out, int64_t frames) noexcept {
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
    int64_t run = std::min(n - i, length - voice.tailPosition);
    if (out != nullptr) {
      const auto samples = source.at(voice.tailPosition, run);
      run = samples.frames;
      const auto* src = samples.data;
      for (int64_t j = 0; src != nullptr && j < run; ++j) {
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

// Where a voice's samples come from: a clip held whole, read in place.
template <class Sample>
struct WholeClip {
  const Sample* data;
  // The run from `position` on, `frames` long (within the clip).
  [[nodiscard]] SampleRunOf<Sample> at(int64_t position, int64_t frames) const noexcept {
    return {data + position * 2, frames};
  }
};

// ... or a streamed clip's ring, a run at a time. A fade-out tail does not move the decoding
// unless the reads wait (the game clock, where the same output must come whatever the timing).
struct StreamedClip {
  ClipStream* stream;
  bool wait;
  bool follow;
  [[nodiscard]] SampleRunOf<int16_t> at(int64_t position, int64_t frames) const noexcept {
    const SampleRun run = stream->read(position, frames, wait, follow);
    return {run.data, run.frames};
  }
};

void MixTail(Voice& voice, float* out, int64_t frames, bool wait) noexcept {
  const int64_t length = voice.clip ? voice.clip->samples() : 0;
  if (length == 0) {
    voice.tailLeft = 0;
    return;
  }
  if (ClipStream* stream = voice.clip->stream()) {
    MixTailOf(voice, StreamedClip{stream, wait, wait}, out, frames);
  } else if (!voice.clip->pcm16().empty()) {
    MixTailOf(voice, WholeClip<int16_t>{voice.clip->pcm16().data()}, out, frames);
  } else {
    MixTailOf(voice, WholeClip<float>{voice.clip->data().data()}, out, frames);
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

template <class Source>
void MixPlaying(Voice& voice, const Source& source, float* out, int64_t frames) noexcept {
  const int64_t length = voice.clip->samples();
  const float gain = voice.gain;
  int64_t done = 0;
  while (done < frames) {
    int64_t n = std::min(frames - done, length - voice.position);
    const auto samples = gain != 0 && out != nullptr ? source.at(voice.position, n) : decltype(source.at(0, 0)){nullptr, n};
    n = samples.frames;
    // A silent voice still advances: muting or a volume of 0 must not put it out of step.
    if (samples.data != nullptr) {
      const auto* src = samples.data;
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

void MixVoice(Voice& voice, float* out, int64_t frames, bool waitForStream) noexcept {
  // A clip kept by its length alone is silence: the voice advances over it.
  if (voice.clip && !voice.clip->hasSamples()) out = nullptr;
  if (voice.tailLeft > 0) MixTail(voice, out, frames, waitForStream);
  Settle(voice);
  if (voice.state != PlayState::Playing) return;
  if (ClipStream* stream = voice.clip->stream()) {
    MixPlaying(voice, StreamedClip{stream, waitForStream, true}, out, frames);
  } else if (!voice.clip->pcm16().empty()) {
    MixPlaying(voice, WholeClip<int16_t>{voice.clip->pcm16().data()}, out, frames);
  } else {
    MixPlaying(voice, WholeClip<float>{voice.clip->data().data()}, out, frames);
  }
}

void PrefetchVoice(const Voice& voice) noexcept {
  if (voice.state != PlayState::Playing || !voice.clip) return;
  if (ClipStream* stream = voice.clip->stream(); stream != nullptr && voice.position < stream->frames())
    stream->prefetch(voice.position);
}

}  // namespace engine::detail
