#pragma once
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

/// The player's shark controller: sets the shark up for each match, forwards the per-step
/// update and the revive, and returns the shark to the pool at reset.
class SharkCtrl : public SingletonComponent<SharkCtrl> {
 public:
  /// Called by Launch every physics step while the match is in Play, before the AI.
  void OnUpdate();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Init(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);
  void Continue(const MsgArgs& objs);
};
