#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/SchoolArrays.h"

namespace engine {
class Transform;
}

/// One school of fish: spawns batches just outside the camera's view on a timer, and while the
/// player's shark is near, steers every fish one step a frame (seek a wandering target, align
/// with neighbours, flee the shark) and tests whether a shark eats it.
class BoidsManager : public engine::Component {
 public:
  /// Schools of at least this many fish search their neighbours in a grid; smaller ones test
  /// every pair, four at a time, which is cheaper there. Measured (BM_SchoolSteeringBySize, ns a
  /// fish, pairs against grid): 48 fish 29 / 54, 96 fish 40 / 54, 128 fish 52 / 53, 160 fish
  /// 61 / 54, 192 fish 68 / 57, 256 fish 78 / 59. The grid's cost a fish stays flat.
  static constexpr size_t kGridFromFish = 128;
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
  /// Lists in `stepSharks_` the sharks that may reach a fish of the school where the fish are
  /// now: the player's (at `playerAt`, if there is one) and the AI sharks at `aiPositions_`.
  /// False when there is none, as for almost every still school.
  bool KeepSharksNearStillFish(const engine::Vector2* playerAt);

  using FishInStep = SchoolArrays::State;

  /// Reads what one steering step works on, once for all its fish (nothing else moves it during
  /// the step): the shark's and the target's plane positions, the AI sharks' (the reads walk
  /// their transforms up to the root), the arena, the school's fish into the step's arrays, and
  /// which sharks can reach any of them in this step. False, with nothing read, when the school
  /// has no shark or no target yet.
  bool BeginStep();
  /// Lists in `stepSharks_` the sharks that may reach a fish of the gathered school.
  void KeepSharksInReach();
  /// Places every fish that the step moved and has not placed yet, in one pass over the school.
  void EndStep();
  /// What every fish of a step reads, copied out of the school for the step's loop.
  struct StepSettings {
    engine::Vector2 shark, target;
    float dt, neighbourSq, seekWeight, alignmentWeight, separationWeight, speed, maxVelocity, maxRotationAngle;
    float turnCos, turnSin;
    bool turnInHalfTurn;
  };
  [[nodiscard]] StepSettings Settings() const;
  /// LimitRotation of a fish whose velocity is `velocity`, with the step's cosine and sine
  /// worked out once a step.
  [[nodiscard, gnu::always_inline]] static engine::Vector2 Turn(const StepSettings& set, const Boid& fish,
                                                               engine::Vector2 velocity, engine::Vector2 v) {
    if (!set.turnInHalfTurn) return fish.LimitRotation(v, set.maxRotationAngle, set.maxVelocity);
    return engine::Vector2::RotateTowards(velocity, v, set.turnCos, set.turnSin, set.maxVelocity);
  }
  /// Places fish i's object now, if it moved: a shark that reaches it reads it in the scene.
  void Place(size_t i) {
    if (step_.state[i] != FishInStep::Moved) return;
    step_.state[i] = FishInStep::Placed;
    step_.fish[i]->UpdateBoid({step_.x[i], step_.y[i]}, {step_.vx[i], step_.vy[i]});
  }
  /// Whether a shark that can reach the school in this step (the player's or an AI shark) is
  /// within `reachSq` of fish i's place.
  [[nodiscard]] bool AnySharkInReach(size_t i, float reachSq) const noexcept {
    const engine::Vector2 fish{step_.x[i], step_.y[i]};
    for (const engine::Vector2 at : stepSharks_) {
      if (Boid::InReach(at, fish, reachSq)) return true;
    }
    return false;
  }

  /// The AI sharks' plane positions for this step, in the controller's order: the controller's
  /// own, read once a frame for every school.
  const std::vector<engine::Vector2>* aiPositions_ = &kNoSharks;
  static inline const std::vector<engine::Vector2> kNoSharks;
  engine::Vector2 stepShark_, stepTarget_;
  float stepTurn_ = 0, stepTurnCos_ = 1, stepTurnSin_ = 0;
  bool stepTurnInHalfTurn_ = true;
  /// The school as the step found it, in `boids` order (kept between steps).
  SchoolArrays step_;
  /// The sharks, the player's first, that may come within reach of a fish in this step: the
  /// others are farther from the school's box than a fish can swim in a step and a shark reach.
  /// Almost every step of almost every school has none.
  std::vector<engine::Vector2> stepSharks_;

 private:
  engine::Rect arena_;
  bool hasArena_ = false;
};
