#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

class AICtrl;
class BoidStatitics;
class BoidsManager;
class StarRenderer;
namespace engine {
class Transform;
}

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

  engine::Weak<BoidStatitics> statistic;
  engine::Vector2 position;
  /// World units per steering step.
  engine::Vector2 velocity;
  /// Fish of the same school within NeighborDistance, rebuilt every steering step. Fish are
  /// pooled and never destroyed during a run, so plain pointers are safe within the step.
  std::vector<Boid*> neighbors;
  BoidsManager* own = nullptr;
  bool isFlee = false;
  bool isDie = false;
  engine::Weak<StarRenderer> _starRenderer;
  engine::Weak<AICtrl> _aiCtrl;

  void Init(BoidsManager* _own);
  void UpdateBoid(engine::Vector2 pos, engine::Vector2 vel);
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
  [[nodiscard]] static engine::Vector2 LimitVelocity(engine::Vector2 v, float limit);
  [[nodiscard]] engine::Vector2 LimitRotation(engine::Vector2 v, float maxAngle, float maxSpeed) const;
  /// Contact in the x-y plane: the squared distance is at most `reachSq`.
  [[nodiscard]] static bool InReach(engine::Vector2 shark, engine::Vector2 fish, float reachSq);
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
};
