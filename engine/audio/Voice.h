#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine::detail {

enum class PlayState : uint8_t { Stopped, Playing, Paused };

/// The mixing side of one AudioSource: what the mixer reads and advances, guarded by its lock.
struct Voice {
  std::shared_ptr<const AudioClip> clip;
  float gain = 1;
  bool loop = false;
  PlayState state = PlayState::Stopped;
  int64_t position = 0;  // the sample frame the next mixed sample comes from
  // Fades over `fade` frames, so that starting, pausing or moving a source does not click. The
  // fade-in scales the first frames played; the fade-out tail plays on from where the voice
  // stopped without moving `position`, so the transport stays sample exact.
  int32_t fade = 0;
  int32_t rampIn = 0;  // frames of the fade-in still to come
  int32_t tailLeft = 0;
  int64_t tailPosition = 0;
  float tailGain = 0;
};

/// A transport change of a voice (start, pause, stop, move) with the fades it needs.
void SetTransport(Voice& voice, PlayState state, int64_t position) noexcept;

/// Brings a playing voice's position inside its clip: a looping voice wraps, another one past
/// its end stops and rewinds, one without a clip stops.
void Settle(Voice& voice) noexcept;

/// Adds `frames` frames of a playing voice to `out` (interleaved stereo) at its gain and
/// advances it, wrapping or ending at the clip's end. With `out` null the voice only advances,
/// exactly as far and into the same state as when mixed. A streamed clip's frames that are not
/// decoded yet are waited for with `waitForStream` (the game clock), else heard as silence
/// (a device, which cannot wait); the voice advances over them all the same.
void MixVoice(Voice& voice, float* out, int64_t frames, bool waitForStream = true) noexcept;

/// A voice set playing at its position: a streamed clip starts decoding there now.
void PrefetchVoice(const Voice& voice) noexcept;

}  // namespace engine::detail
