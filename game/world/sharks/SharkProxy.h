#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"

class AICtrl;
class Boid;
class LevelCtrl;
class NameUIProxy;
class SharkStatistics;
namespace engine {
class Animator;
class Joystick;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine

/// The player's shark: turns towards the stick and moves inside the arena, eats fish and the AI
/// sharks it out-points, grows with its level (pulling the camera back and raising the music),
/// is stunned by poison, and plays its death effect when an AI shark eats it.
class SharkProxy : public engine::Component {
 public:
  static constexpr const char* nameUIPath = "Gameplay/Name";
  static constexpr const char* bloodVfxPath = "VFX/blood";
  static constexpr const char* dissovleKey = "_DissolveValue";
  static constexpr engine::Vector3 rightDir{0, 90, 0};

  engine::Weak<SharkStatistics> _statictis;
  engine::Weak<engine::Rigidbody> _rig;
  engine::Weak<engine::Animator> _anim;
  engine::Weak<engine::MeshRenderer> _renderer;
  engine::Weak<engine::Transform> _namePos;
  engine::Weak<engine::Transform> _bloodPos;
  float _speed = 30;
  /// Where the shark starts each match.
  engine::Vector3 startPosition{10, 10, 0};
  float _speedRot = 50;

  engine::Weak<engine::Joystick> _Joysitck;
  /// AI sharks eaten in this match.
  int _Kill = 0;
  bool isInitLimit = false;
  bool isAttacking = false;
  bool isPoision = false;
  bool isCanPoision = true;
  float rightLimit = 0, leftLimit = 0, topLimit = 0, botLimit = 0;
  engine::Weak<LevelCtrl> levelCtrl;
  engine::Weak<AICtrl> aiCtrl;
  engine::Weak<NameUIProxy> nameUIProxy;
  float minSizeCam = 15, maxSizeCam = 25;
  float minScale = 1, maxScale = 2.5f;
  engine::Tween moveTw, rotTw, disTw, delayTw;

  [[nodiscard]] SharkStatistics* _Statistics() const noexcept { return _statictis.get(); }
  [[nodiscard]] engine::Animator* _Anim() const noexcept { return _anim.get(); }

  void Init();
  void OnUpdate();
  void Attack(Boid* boid);
  void SharkIncreasePoint(int exp);
  void Poison();
  void ShowBlood();
  void DieEfx();
  void Continue();
  void ResetResource();
  /// The AI sharks within reach that this shark out-points are eaten (last to first).
  void CheckDieVsAi();
  /// The camera's framing distance for a shark of uniform scale `scale`: from minSizeCam at
  /// minScale to maxSizeCam at maxScale, held at the ends.
  [[nodiscard]] float CameraDistanceFor(float scale) const;

 protected:
  void awake() override;

 private:
  void StopDeathEffect();
  /// Writes the `player` event (position and facing) to the events file at a fixed rate of match time.
  void ReportPosition();

  float positionReportIn = 0;
};
