#pragma once
#include <span>

#include "engine/audio/Fwd.h"

namespace engine {

/// Where the mixed sound goes. Two kinds: a device pulls samples on its own thread through
/// AudioMixer::mix; a game-clock output (null, WAV file) is handed each frame's samples by the
/// mixer at the end of the frame, so it advances exactly with the game clock.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  /// True for a device that calls AudioMixer::mix itself; false for a game-clock output.
  [[nodiscard]] virtual bool pullsSamples() const noexcept = 0;
  /// False for a game-clock output that drops what it is given: the mixer then only moves the
  /// sources on by the frame's samples, to the same positions, without summing them.
  [[nodiscard]] virtual bool wantsSamples() const noexcept { return true; }
  /// Once a frame on the main thread, before the scene runs: a device opens itself here the
  /// first time and reopens after it disappeared.
  virtual void poll(AudioMixer& /*mixer*/) {}
  /// A game-clock output's samples: interleaved stereo at AudioClip::kFrequency.
  virtual void write(std::span<const float> /*samples*/) {}
  /// Ends output (a device stops pulling before this returns, a file is completed). The mixer
  /// calls it before it goes away; further calls do nothing.
  virtual void close() {}
};

}  // namespace engine
