#pragma once
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

/// The level and arena controller: places the level for each match and advances the fish
/// schools near the player every frame of play.
class LevelCtrl : public SingletonComponent<LevelCtrl> {
 public:
  /// Called by Launch every frame while the match is in Play.
  void OnUpdate();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Init(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);
};
