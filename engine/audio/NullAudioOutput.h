#pragma once
#include "engine/audio/AudioOutput.h"

namespace engine {

/// Headless runs without a file: the sources advance on the game clock exactly as they would be
/// heard, and nothing is summed.
class NullAudioOutput final : public AudioOutput {
 public:
  [[nodiscard]] bool pullsSamples() const noexcept override { return false; }
  [[nodiscard]] bool wantsSamples() const noexcept override { return false; }
};

}  // namespace engine
