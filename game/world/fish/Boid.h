#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"

class AICtrl;
class BoidStatitics;
class BoidsManager;
class StarRenderer;

/// One fish: a position and a per-frame velocity in the x-y plane, steered by its school.
/// Ordinary fish are eaten by any shark that touches them; poison fish (the same class in a
/// poison school) bite instead.
class Boid : public engine::Component {
 public:
  static constexpr int expes[4] = {1, 2, 3, 4};
  static constexpr float size[4] = {1.0f, 1.25f, 1.5f, 1.75f};
  /// A shark eats a fish within 2.3 units, and a poison fish bites within about 1.41 (squared).
  static constexpr float eatReachSq = 5.29f;
  static constexpr float biteReachSq = 2;
  /// Below this weight a steering term is zero.
  static constexpr float minWeight = 0.0001f;
  static constexpr float degToRad = 0.017453292f;
  /// Below this squared speed a fish keeps its heading: a zero direction has no rotation.
  static constexpr float minTurnSpeedSq = 0.0001f;

  engine::Weak<BoidStatitics> statistic;
  engine::Vector2 position;
  /// World units per steering step.
  engine::Vector2 velocity;
  /// Fish of the same school within a distance, rebuilt by UpdateNeighbors for the fish's own
  /// Alignment and Separation. A school's step keeps its neighbour sums in its own arrays
  /// instead. Fish are pooled and never destroyed during a run, so plain pointers are safe.
  std::vector<Boid*> neighbors;
  BoidsManager* own = nullptr;
  bool isFlee = false;
  bool isDie = false;
  engine::Weak<StarRenderer> _starRenderer;
  engine::Weak<AICtrl> _aiCtrl;

  void Init(BoidsManager* _own);
  /// Stores and shows a new position and velocity (a dead fish keeps its own). Always inline: a
  /// school places every fish it steers, every frame, and a call cost a tenth of the placement.
  [[gnu::always_inline]] void UpdateBoid(engine::Vector2 pos, engine::Vector2 vel) { UpdateBoid(pos, vel, nullptr); }
  /// The same for a school that has found once for all its fish that `plainRoot` is a plain root
  /// (Transform::isPlainRoot), or null: a fish under it is placed without checking it again.
  [[gnu::always_inline]] void UpdateBoid(engine::Vector2 pos, engine::Vector2 vel, const engine::Transform* plainRoot) {
    if (isDie) return;
    position = pos;
    velocity = vel;
    if (!self_) self_ = &transform();  // placed before its object was first active
    if (vel.sqrMagnitude() >= minTurnSpeedSq) {
      Face(pos, engine::Quaternion::LookRotationInPlane(vel), plainRoot);
    } else {
      self_->setPosition(engine::Vector3(pos));
    }
    if (own && _starRenderer) HideBeyondArena(pos);
  }
  /// UpdateBoid for a velocity fast enough to turn the fish, `heading` being its rotation
  /// (Quaternion::LookRotationInPlane(vel)) as the caller worked it out: a school does so for
  /// four fish at a time.
  [[gnu::always_inline]] void UpdateBoidFacing(engine::Vector2 pos, engine::Vector2 vel, engine::Quaternion heading,
                                               const engine::Transform* plainRoot) {
    if (isDie) return;
    position = pos;
    velocity = vel;
    if (!self_) self_ = &transform();
    Face(pos, heading, plainRoot);
    if (own && _starRenderer) HideBeyondArena(pos);
  }
  void UpdateNeighbors(const std::vector<Boid*>& boids, float dst);
  [[nodiscard]] engine::Vector2 Seek(const engine::Transform& target, float weight) const;
  [[nodiscard]] engine::Vector2 Flee(const engine::Transform& target, float weight) const;
  [[nodiscard]] engine::Vector2 SeekFlee(const engine::Transform& targetFlee, const engine::Transform& target,
                                         float weight);
  // The same on positions in the play plane: a school's step reads the shark's and its target's
  // positions once for all its fish (nothing moves them during the step).
  [[nodiscard]] engine::Vector2 Seek(engine::Vector2 target, float weight) const;
  [[nodiscard]] engine::Vector2 Flee(engine::Vector2 target, float weight) const;
  [[nodiscard]] engine::Vector2 SeekFlee(engine::Vector2 fleeFrom, engine::Vector2 target, float weight);
  [[nodiscard]] engine::Vector2 Separation(float weight) const;
  [[nodiscard]] engine::Vector2 Alignment(float weight) const;
  [[nodiscard]] static engine::Vector2 LimitVelocity(engine::Vector2 v, float limit) {
    if (v.sqrMagnitude() <= limit * limit) return v;
    return v.normalized() * limit;
  }
  [[nodiscard]] engine::Vector2 LimitRotation(engine::Vector2 v, float maxAngle, float maxSpeed) const;
  /// Contact in the x-y plane: the squared distance is at most `reachSq`.
  [[nodiscard]] static bool InReach(engine::Vector2 shark, engine::Vector2 fish, float reachSq) {
    return (shark - fish).sqrMagnitude() <= reachSq;
  }

  // The steering rules on plain values: the operations above apply them to the fish's own
  // fields, and a school's step to its arrays (inline, so that its loop has no calls).
  /// Seek: towards `target` at the weight, less the current velocity.
  [[nodiscard]] static engine::Vector2 SeekFrom(engine::Vector2 position, engine::Vector2 velocity,
                                                engine::Vector2 target, float weight) {
    if (weight < minWeight) return {};
    return (target - position).normalized() * weight - velocity;
  }
  /// Flee: away from `target` at the weight, less the current velocity.
  [[nodiscard]] static engine::Vector2 FleeFrom(engine::Vector2 position, engine::Vector2 velocity,
                                                engine::Vector2 target, float weight) {
    if (weight < minWeight) return {};
    return (position - target).normalized() * weight - velocity;
  }
  /// SeekFlee with the hysteresis kept in `fleeing`: start within 3 units of the shark, stop
  /// beyond 6; fleeing steers away with two and a half times the weight.
  [[nodiscard]] static engine::Vector2 SeekFleeFrom(engine::Vector2 position, engine::Vector2 velocity, bool& fleeing,
                                                    engine::Vector2 fleeFrom, engine::Vector2 target, float weight) {
    if (weight < minWeight) return {};
    const float dSq = (position - fleeFrom).sqrMagnitude();  // compared squared: no root
    fleeing = fleeing ? dSq <= 6 * 6 : dSq <= 3 * 3;
    return fleeing ? FleeFrom(position, velocity, fleeFrom, weight * 2.5f) : SeekFrom(position, velocity, target, weight);
  }
  /// Alignment from the sum of `count` neighbours' velocities.
  [[nodiscard]] static engine::Vector2 AlignmentFrom(engine::Vector2 velocitySum, size_t count, engine::Vector2 velocity,
                                                     float weight) {
    if (count == 0) return {};
    return (velocitySum / static_cast<float>(count) - velocity).normalized() * weight;
  }
  /// One neighbour's share of Separation, `away` being the fish's position less the neighbour's.
  /// Two fish on the same spot have no direction to part in.
  [[nodiscard]] static engine::Vector2 SeparationFrom(engine::Vector2 away) {
    const float distSq = away.sqrMagnitude();
    if (distSq <= 0) return {};
    return away.normalized() / distSq;
  }
  /// Whether the fish is drawn. One past the arena's edge is hidden (UpdateBoid), and a hidden
  /// fish is neither eaten nor bites: what is eaten was drawn.
  [[nodiscard]] bool IsShown() const;
  /// Eaten by the player's shark?
  void CheckDie(const engine::Transform& target);
  void CheckDie(engine::Vector2 shark);
  /// Eaten by an AI shark? Only the first in list order within reach gets it.
  void CheckDieAi();
  /// The same with the AI sharks' plane positions read beforehand, in the controller's order
  /// (a school reads them once for all its fish).
  void CheckDieAi(const std::vector<engine::Vector2>& aiPositions);
  /// Poison contact with the player's shark, and with every AI shark in reach.
  void BiteShark(const engine::Transform& target);
  void BiteShark(engine::Vector2 shark);
  void BiteAI();
  /// The same with the AI sharks' plane positions read beforehand, in the controller's order.
  void BiteAI(const std::vector<engine::Vector2>& aiPositions);
  /// Asks its school to remove it (and so return it to the pool).
  void RemoveBoid();
  /// Returns the fish's object to the pool.
  void ResetResourse();

 protected:
  void awake() override;

 private:
  [[gnu::always_inline]] void Face(engine::Vector2 pos, engine::Quaternion heading, const engine::Transform* plainRoot) {
    if (plainRoot && self_->parent() == plainRoot && !self_->isRect()) {
      self_->setPositionAndRotationUnder(*plainRoot, engine::Vector3(pos), heading);
    } else {
      self_->setPositionAndRotation(engine::Vector3(pos), heading);
    }
  }
  /// A fish that fled past the arena's edge is out of every shark's reach, and its school may
  /// stop stepping it there: it is not drawn until it swims back in.
  void HideBeyondArena(engine::Vector2 pos);

  /// The fish's own transform, which lives and dies with it: kept for the placement every frame
  /// (set when the fish is made, or at its first placement if that comes first).
  engine::Transform* self_ = nullptr;
};
