#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "game/world/fish/Boid.h"

namespace engine {
class Transform;
}

/// One school of fish: spawns batches just outside the camera's view on a timer, and while the
/// player's shark is near, steers every fish one step a frame (seek a wandering target, align
/// with neighbours, flee the shark) and tests whether a shark eats it.
class BoidsManager : public engine::Component {
 public:
  engine::Weak<engine::Transform> target;
  float NeighborDistance = 0.8f;
  float MaxVelocty = 2;
  float MaxRotationAngle = 2;
  float SeekWeighs = 0.3f;
  float AlignmentWeighs = 0.3f;
  float SeparationWeight = 0.01f;
  float Speed = 50;
  int maxBois = 10;
  int minSpawn = 3;
  int maxSpawn = 5;
  float intervalSpawn = 2;
  engine::Weak<engine::Transform> spawnPos;
  float widthSpawn = 10;
  float heightSpawn = 10;
  float intervalRdTarget = 1;

  /// The level allows steering in the current frame.
  bool IsActive = false;
  float tCountSpawn = 0;
  float tCountRdTarget = 0;
  float rdTimeTarget = 0;
  engine::Weak<engine::Transform> shark;
  /// The live fish of the school (pooled objects, never destroyed in a run).
  std::vector<Boid*> boids;

  void Init();
  void OnUpdate();
  virtual void Spawn();
  virtual void ControlBoids();
  void ControlSpawn();
  void ControlTarget();
  void RandomTargetPos();
  /// Removes `boid` from the school and returns it to the pool; nothing if it is not listed.
  void RemoveBoid(Boid* boid);
  /// In a frame the school does not steer its fish stay where they are, but a shark that
  /// reaches a drawn one still eats it: what is drawn can be eaten. Poison fish are not eaten.
  virtual void EatStill();
  /// Whether a point lies in the arena as read at the last step or spawn (anywhere before the
  /// level is known).
  [[nodiscard]] bool InArena(engine::Vector2 p) const noexcept {
    return !hasArena_ || (p.x >= arena_.x && p.x <= arena_.xMax() && p.y >= arena_.y && p.y <= arena_.yMax());
  }

 protected:
  void awake() override;
  /// Reads the arena for InArena: the hiding rule places a fish as soon as it is spawned.
  void ReadArena();

  /// Whether a fish of the step's arrays moves in it.
  enum class FishInStep : uint8_t {
    Swims,
    Stays,  // listed but already eaten: a neighbour that does not move
  };

  /// Reads what one steering step works on, once for all its fish (nothing else moves it during
  /// the step): the shark's and the target's plane positions, the AI sharks' (the reads walk
  /// their transforms up to the root), the arena, and the school's fish into the step's arrays.
  /// False, with nothing read, when the school has no shark or no target yet.
  bool BeginStep();
  /// Whether fish j of the arrays is strictly within `radiusSq` (squared) of `position`. Written
  /// out on the coordinates, like every test of a pair: on Vector2 values the compiler tends to
  /// pack and unpack registers, and a school tests every pair of its fish.
  [[nodiscard]] bool Near(size_t j, engine::Vector2 position, float radiusSq) const noexcept {
    const float dx = stepPositions_[j].x - position.x, dy = stepPositions_[j].y - position.y;
    return dx * dx + dy * dy < radiusSq;
  }
  /// LimitRotation of fish i, with the step's cosine and sine worked out once a step.
  [[nodiscard]] engine::Vector2 LimitTurn(size_t i, engine::Vector2 v) const {
    if (!stepTurnInHalfTurn_) return stepFish_[i]->LimitRotation(v, MaxRotationAngle, MaxVelocty);
    return engine::Vector2::RotateTowards(stepVelocities_[i], v, stepTurnCos_, stepTurnSin_, MaxVelocty);
  }
  /// Moves fish i by its whole new velocity `v` (the step is not scaled by time), in the arrays
  /// and in the scene: each fish is placed once, as soon as its step is known, so the fish after
  /// it see it where it is and a shark that eats it finds it there.
  void Move(size_t i, engine::Vector2 v) {
    stepPositions_[i] += v;
    stepVelocities_[i] = v;
    stepFish_[i]->UpdateBoid(stepPositions_[i], v);
  }
  /// Whether the player's shark or an AI shark is within `reachSq` of `fish`.
  [[nodiscard]] bool AnySharkInReach(engine::Vector2 fish, float reachSq) const noexcept {
    if (Boid::InReach(stepShark_, fish, reachSq)) return true;
    for (const engine::Vector2 ai : aiPositions_) {
      if (Boid::InReach(ai, fish, reachSq)) return true;
    }
    return false;
  }
  /// Fish i has been eaten during the step and has left the school: its place in the arrays is
  /// moved out of every neighbourhood (no distance to it is within any radius), so the fish
  /// after it no longer count it, as if it were gone from the list.
  void Leave(size_t i) noexcept {
    stepPositions_[i] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  }

  /// The AI sharks' plane positions for this step, in the controller's order (reused).
  std::vector<engine::Vector2> aiPositions_;
  engine::Vector2 stepShark_, stepTarget_;
  float stepTurn_ = 0, stepTurnCos_ = 1, stepTurnSin_ = 0;
  bool stepTurnInHalfTurn_ = true;
  /// The school as the step found it, in `boids` order, with its fish's positions and
  /// velocities: the neighbour tests run over these plain arrays, not over the fish. Kept
  /// between steps, so a step allocates nothing.
  std::vector<Boid*> stepFish_;
  std::vector<engine::Vector2> stepPositions_, stepVelocities_;
  std::vector<FishInStep> stepStates_;

 private:
  engine::Rect arena_;
  bool hasArena_ = false;
};
