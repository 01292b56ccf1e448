#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

class Boid;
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
  /// Whether a point lies in the arena as read at the last step or spawn (anywhere before the
  /// level is known).
  [[nodiscard]] bool InArena(engine::Vector2 p) const noexcept {
    return !hasArena_ || (p.x >= arena_.x && p.x <= arena_.xMax() && p.y >= arena_.y && p.y <= arena_.yMax());
  }

 protected:
  void awake() override;
  /// Reads the shark's and the target's plane positions once for all the fish of a step (nothing
  /// moves them during it): false when the school has no shark or no target yet.
  bool BeginStep(engine::Vector2& sharkPos, engine::Vector2& targetPos);
  /// Reads the AI sharks' plane positions into aiPositions_, once for all the fish of a step
  /// (each read walks the shark's transform up to its root).
  void ReadAiPositions();

  /// The AI sharks' plane positions for this step, in the controller's order (reused).
  std::vector<engine::Vector2> aiPositions_;

 private:
  engine::Rect arena_;
  bool hasArena_ = false;
  void ReadArena();
};
