#pragma once
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

/// The AI sharks' controller: sets up the six rivals for each match, advances them every
/// physics step of play, revives them with the player and returns them to the pool at reset.
class AICtrl : public SingletonComponent<AICtrl> {
 public:
  /// Called by Launch every physics step while the match is in Play, after the player's shark.
  void OnUpdate();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Init(const MsgArgs& objs);
  void Continue(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);
};
