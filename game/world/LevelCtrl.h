#pragma once
#include "engine/core/Object.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

class LevelProxy;
namespace engine {
class GameObject;
}

/// The level and arena controller: places the level and its two boundaries for each match and
/// advances the fish schools near the player every frame of play.
class LevelCtrl : public SingletonComponent<LevelCtrl> {
 public:
  static constexpr const char* levelPath = "Level/Level1";
  static constexpr const char* rightPath = "Gameplay/LimitRight";
  static constexpr const char* leftPath = "Gameplay/LimitLeft";

  engine::Weak<LevelProxy> _levelProxy;
  engine::Weak<engine::GameObject> _limitLeft;
  engine::Weak<engine::GameObject> _limitRight;

  /// The current level; null between a reset and the next set-up.
  [[nodiscard]] LevelProxy* _LevelProxy() const noexcept { return _levelProxy.get(); }

  /// Called by Launch every frame while the match is in Play.
  void OnUpdate();
  void Init(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);

 protected:
  void awake() override;
  void onDestroy() override;
};
