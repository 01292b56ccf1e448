#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

/// Plays named states ("idle", "attack", "poision", "die", ...). The render module turns the
/// current state and the time spent in it into procedural motion of the object's meshes.
class Animator : public Component {
 public:
  /// The state entered at creation.
  std::string defaultState = "idle";
  /// Playback speed of every state (1 = normal).
  float speed = 1;

  /// Enters `state` from its start, also when it is already playing.
  void Play(std::string_view state);
  [[nodiscard]] const std::string& state() const noexcept { return state_; }
  [[nodiscard]] bool IsPlaying(std::string_view state) const noexcept { return state_ == state; }
  /// Seconds (game time, times `speed`) since the state was entered.
  [[nodiscard]] float stateTime() const noexcept { return stateTime_; }
  /// How many times Play was called: tells a replay of the same state apart.
  [[nodiscard]] uint32_t plays() const noexcept { return plays_; }

 protected:
  void awake() override;
  void update() override;

 private:
  std::string state_;
  float stateTime_ = 0;
  uint32_t plays_ = 0;
};

}  // namespace engine
