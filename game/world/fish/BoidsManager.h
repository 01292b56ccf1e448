#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/NeighbourGrid.h"

namespace engine {
class Transform;
}

/// One school of fish: spawns batches just outside the camera's view on a timer, and while the
/// player's shark is near, steers every fish one step a frame (seek a wandering target, align
/// with neighbours, flee the shark) and tests whether a shark eats it.
class BoidsManager : public engine::Component {
 public:
  /// Schools of at least this many fish search their neighbours in a grid; smaller ones compare
  /// every pair, which is cheaper there. Measured (BM_SchoolSteeringBySize, ns a fish, pairs
  /// against grid): 12 fish 43 / 85, 48 fish 68 / 98, 81 fish 119 / 118, 88 fish 139 / 131. The
  /// grid's cost is mostly its lists' dependent loads.
  static constexpr size_t kGridFromFish = 80;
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
  /// One of the school's fish was placed somewhere: the extent EatStill keeps is read again.
  void FishMoved() noexcept { stillExtentKnown_ = false; }
  /// Whether a point lies in the arena as read at the last step or spawn (anywhere before the
  /// level is known).
  [[nodiscard]] bool InArena(engine::Vector2 p) const noexcept {
    return !hasArena_ || (p.x >= arena_.x && p.x <= arena_.xMax() && p.y >= arena_.y && p.y <= arena_.yMax());
  }

 protected:
  void awake() override;
  /// Reads the arena for InArena: the hiding rule places a fish as soon as it is spawned.
  void ReadArena();

  /// Where a fish of the step's arrays is in it.
  enum class FishInStep : uint8_t {
    Swims,   // yet to take its step
    Stays,   // listed but already eaten: a neighbour that does not move
    Moved,   // stepped in the arrays; its object is placed when the step ends
    Placed,  // stepped and placed already (a shark reached it, and its checks read the scene)
  };

  /// Reads what one steering step works on, once for all its fish (nothing else moves it during
  /// the step): the shark's and the target's plane positions, the AI sharks' (the reads walk
  /// their transforms up to the root), the arena, and the school's fish into the step's arrays.
  /// False, with nothing read, when the school has no shark or no target yet.
  bool BeginStep();
  /// Places every fish that the step moved and has not placed yet, in one pass over the school.
  void EndStep();
  /// Calls `visit(j)` for every other fish j of the arrays that may be within the neighbour
  /// radius of fish i, in ascending order: from the grid when the step uses one, else all of
  /// them. The visitor tests the distance itself.
  template <class Visit>
  void VisitNeighbourCandidates(size_t i, Visit&& visit) {
    if (stepGridded_) {
      grid_.VisitCandidates(stepPositions_[i], static_cast<uint32_t>(i),
                            [&visit](uint32_t j) { visit(static_cast<size_t>(j)); });
      return;
    }
    const size_t n = stepFish_.size();
    for (size_t j = 0; j < i; ++j) visit(j);
    for (size_t j = i + 1; j < n; ++j) visit(j);
  }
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
  /// Moves fish i by its whole new velocity `v` (the step is not scaled by time) in the arrays,
  /// where the fish after it see it at once. Its object follows at the end of the step, or when
  /// Place asks for it sooner.
  void Move(size_t i, engine::Vector2 v) {
    stepPositions_[i] += v;
    stepVelocities_[i] = v;
    stepStates_[i] = FishInStep::Moved;
    if (stepGridded_) grid_.Move(static_cast<uint32_t>(i), stepPositions_[i]);
  }
  /// Places fish i's object now, if it moved: a shark that reaches it reads it in the scene.
  void Place(size_t i) {
    if (stepStates_[i] != FishInStep::Moved) return;
    stepStates_[i] = FishInStep::Placed;
    stepFish_[i]->UpdateBoid(stepPositions_[i], stepVelocities_[i]);
  }
  /// Whether the player's shark or an AI shark is within `reachSq` of `fish`.
  [[nodiscard]] bool AnySharkInReach(engine::Vector2 fish, float reachSq) const noexcept {
    if (Boid::InReach(stepShark_, fish, reachSq)) return true;
    for (const engine::Vector2 ai : *aiPositions_) {
      if (Boid::InReach(ai, fish, reachSq)) return true;
    }
    return false;
  }
  /// Fish i has been eaten during the step and has left the school: its place in the arrays is
  /// moved out of every neighbourhood (no distance to it is within any radius), so the fish
  /// after it no longer count it, as if it were gone from the list.
  void Leave(size_t i) noexcept {
    stepPositions_[i] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    if (stepGridded_) grid_.Remove(static_cast<uint32_t>(i));
  }

  /// The AI sharks' plane positions for this step, in the controller's order: the controller's
  /// own, read once a frame for every school.
  const std::vector<engine::Vector2>* aiPositions_ = &kNoSharks;
  static inline const std::vector<engine::Vector2> kNoSharks;
  engine::Vector2 stepShark_, stepTarget_;
  float stepTurn_ = 0, stepTurnCos_ = 1, stepTurnSin_ = 0;
  bool stepTurnInHalfTurn_ = true;
  /// The school as the step found it, in `boids` order, with its fish's positions and
  /// velocities: the neighbour tests run over these plain arrays, not over the fish. Kept
  /// between steps, so a step allocates nothing.
  std::vector<Boid*> stepFish_;
  std::vector<engine::Vector2> stepPositions_, stepVelocities_;
  std::vector<FishInStep> stepStates_;
  /// The step's neighbour grid, while it has one (a large school whose fish all fit a grid).
  NeighbourGrid grid_;
  bool stepGridded_ = false;

 private:
  engine::Rect arena_;
  bool hasArena_ = false;
  /// The box around the fish that EatStill tests against, and the count of fish it was read
  /// over: kept while no fish is placed and none joins (one that leaves shrinks nothing that
  /// matters, the box only has to hold the fish).
  engine::Vector2 stillMin_, stillMax_;
  size_t stillExtentFish_ = 0;
  bool stillExtentKnown_ = false;
};
