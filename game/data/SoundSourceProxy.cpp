/*
 * Wraps one pooled audio source so that its calls tolerate a missing one: playing, pausing and
 * resuming then do nothing, and the time reads 0. ResetResource stops the source and drops its
 * clip before the object goes back to the pool.
 */
#include "game/data/SoundSourceProxy.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/shell/LocalSave.h"
#include "game/shell/ObjectPool.h"

void SoundSourceProxy::awake() {
  // A source that is already assigned is kept.
  if (!audioSource) audioSource = gameObject().getComponent<engine::AudioSource>();
}

void SoundSourceProxy::Play(std::shared_ptr<const engine::AudioClip> clip, float time) {
  engine::AudioSource* source = audioSource.get();
  if (!source) return;
  source->clip = std::move(clip);
  source->setTime(time);
  // With sound off the clip still starts, at volume 0. The setting is read only here, at each
  // start.
  source->volume = LocalSave::GetInt(LocalSave::SoundKey, LocalSave::SoundDefault) > 0 ? 1.0f : 0.0f;
  source->Play();
}

void SoundSourceProxy::Pause() {
  if (engine::AudioSource* source = audioSource.get()) source->Pause();
}

void SoundSourceProxy::Continue() {
  if (engine::AudioSource* source = audioSource.get()) source->UnPause();
}

float SoundSourceProxy::GetTime() const {
  engine::AudioSource* source = audioSource.get();
  return source ? source->time() : 0.0f;
}

void SoundSourceProxy::ResetResource() {
  // A pooled source lets go of its song: the next match's song decodes while this one waits.
  if (engine::AudioSource* source = audioSource.get()) {
    source->Stop();
    source->clip.reset();
  }
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Reclaim(&gameObject());
}
