#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class AudioClip;
}  // namespace engine

/// One pooled sound source of the music ("Gameplay/SoundSource").
class SoundSourceProxy : public engine::Component {
 public:
  engine::Weak<engine::AudioSource> audioSource;

  /// Starts `clip` at `time` seconds, at full volume when sound is on and silent when it is off.
  void Play(std::shared_ptr<const engine::AudioClip> clip, float time);
  void Pause();
  /// Plays again from where it was paused.
  void Continue();
  [[nodiscard]] float GetTime() const;
  /// Hands the source back to the pool, which deactivates and so silences it.
  void ResetResource();

 protected:
  void awake() override;
};
