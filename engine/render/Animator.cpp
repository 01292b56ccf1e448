/*
 * Play restarts the state clock that update advances by scaled frame time; awake keeps a state
 * already entered.
 */
#include "engine/render/Animator.h"

#include "engine/core/Time.h"

namespace engine {

void Animator::awake() {
  if (state_.empty()) state_ = defaultState;
}

void Animator::Play(std::string_view state) {
  state_.assign(state);
  stateTime_ = 0;
  ++plays_;
}

void Animator::update() { stateTime_ += Time::deltaTime() * speed; }

}  // namespace engine
