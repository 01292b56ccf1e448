#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Texture.h"

class AICtrl;
class Boid;
class LevelCtrl;
class NameAIUIProxy;
class SharkProxy;
class SharkStatistics;
class SkinProxy;
namespace engine {
class Animator;
class Transform;
}  // namespace engine

/// One AI shark: hunts a random fish, chases the player when it has more points and flees
/// otherwise, eats the player on contact with at least as many points, gains experience on its
/// own, and comes back to life where it sank five to eight seconds after being eaten.
class AIProxy : public engine::Component {
 public:
  static constexpr const char* nameUIPath = "Gameplay/Cover";
  static constexpr const char* skinPath = "Gameplay/Skin";
  static constexpr int numberSkin = 3;
  static constexpr const char* bloodVfxPath = "VFX/blood";
  static constexpr const char* dissovleKey = "_DissolveValue";
  static constexpr engine::Vector3 rightDir{0, 90, 0};

  float _speed = 20;
  float _speedRot = 20;
  engine::Weak<SharkStatistics> _statictis;
  engine::Weak<engine::Transform> _centerTrf;
  bool _IsActive = false;
  bool _IsDie = false;
  engine::Weak<LevelCtrl> _levelCtrl;
  engine::Weak<SharkProxy> _shark;
  /// The fish being hunted (pooled; `isDie` tells whether it is still the same life).
  Boid* _boidTarget = nullptr;
  engine::Weak<AICtrl> _aiCtrl;
  engine::Weak<NameAIUIProxy> _nameAiUIProxy;
  engine::Weak<SkinProxy> _skinProxy;
  std::shared_ptr<const engine::Texture> _curSkinTexture;
  float rightLimit = 0, leftLimit = 0, topLimit = 0, botLimit = 0;
  bool _isAttacking = false;
  bool _isFlee = false;
  bool _isCanPoison = true;
  bool _isPoison = false;
  float _cTimeExp = 0;
  float _rdTime = 0;
  float _reviveTime = 0;
  float _cTimeRevive = 0;
  int _rdPoint = 0;

  /// The automatic experience gain, drawn per shark: the first comes after a time in
  /// `firstGainAfter` (seconds, both ends possible) and brings an amount in `firstGainExp`
  /// (integers, the upper bound excluded); each later one after a time in `gainEvery`, bringing
  /// an amount in `gainExp`.
  engine::Vector2 firstGainAfter{0.7f, 1.2f};
  engine::Vector2 firstGainExp{1, 6};
  engine::Vector2 gainEvery{1, 2};
  engine::Vector2 gainExp{2, 5};
  /// Points a shark needs beyond another's to eat it on contact (0: at least as many), between
  /// this shark and the player either way.
  int killMargin = 0;
  /// Where the AI sharks start, as fractions of the arena from its lower left corner: the i-th
  /// shark of a match at the i-th cell (repeating when there are fewer cells than sharks). Empty:
  /// three columns and two rows, filled column by column.
  std::vector<engine::Vector2> spawnCells;

  [[nodiscard]] SharkStatistics* _Statictis() const noexcept { return _statictis.get(); }
  [[nodiscard]] engine::Transform* _CenterTrf() const noexcept { return _centerTrf.get(); }
  [[nodiscard]] engine::Animator* _Anim() const;
  [[nodiscard]] float _Speed() const noexcept { return _speed; }

  void Init(engine::Vector3 pos, engine::Color nameColor, std::shared_ptr<const engine::Texture> texture,
            const std::string& name);
  void OnUpdate();
  void Attack(Boid* boid);
  void IncreaseExp(int exp);
  void Poison();
  void ShowBlood();
  void Die();
  void ResetResource();

  void AIAutoIncreaseExp();
  void ShowNameAI();
  void Move();
  void CheckTargetDie();
  void CheckPlayerDie();
  void DieEfx();
  void RandomSmallFishPos();

 protected:
  void awake() override;
};
