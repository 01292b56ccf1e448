/*
 * Forwards each handle call to the pooled slot through live(), which gives null once the slot has
 * died, been reused or lost its target; stale setters then do nothing but still return the handle
 * for chaining.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

namespace engine {

float Tween::elapsed() const noexcept {
  TweenData* d = live();
  return d ? static_cast<float>(d->elapsed) : 0.0f;
}

Tween& Tween::setEase(Ease ease) {
  if (TweenData* d = live()) d->ease = ease;
  return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
  if (TweenData* d = live()) {
    // Zero becomes one cycle; a negative count fails the loops >= 0 test in Advance and so repeats
    // forever.
    d->loops = loops == 0 ? 1 : loops;
    d->loopType = type;
  }
  return *this;
}

Tween& Tween::setDelay(float seconds) {
  // Ignored after the start, since Advance reads the delay only before it.
  if (TweenData* d = live(); d && !d->started) d->delay = seconds;
  return *this;
}

Tween& Tween::setUnscaled(bool unscaled) {
  if (TweenData* d = live()) d->unscaled = unscaled;
  return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
  if (TweenData* d = live()) d->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
  if (TweenData* d = live()) d->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::setTarget(const Object* object) {
  if (TweenData* d = live()) {
    // Null clears both the life link and the id. The id is shared with setId, so the later call
    // wins.
    d->targetLife = object ? object->life() : nullptr;
    d->id = object;
  }
  return *this;
}

Tween& Tween::setId(const void* id) {
  if (TweenData* d = live()) d->id = id;
  return *this;
}

void Tween::pause() {
  if (TweenData* d = live()) d->paused = true;
}

void Tween::play() {
  if (TweenData* d = live()) d->paused = false;
}

void Tween::kill(bool complete) {
  if (TweenData* d = live()) TweenManager::Kill(*d, complete);
}

}  // namespace engine
