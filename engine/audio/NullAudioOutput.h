#pragma once
#include "engine/audio/AudioOutput.h"

namespace engine {

/// Headless runs without a file: the frame's samples are mixed (so sources advance on the game
/// clock, exactly as they would be heard) and dropped.
class NullAudioOutput final : public AudioOutput {
 public:
  [[nodiscard]] bool pullsSamples() const noexcept override { return false; }
};

}  // namespace engine
