#pragma once
#include "engine/core/Object.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

class RankCtrl;
class SharkProxy;

/// The player's shark controller: sets the shark up for each match, forwards the per-step
/// update and the revive, and returns the shark to the pool at reset.
class SharkCtrl : public SingletonComponent<SharkCtrl> {
 public:
  static constexpr const char* sharkPath = "Gameplay/Gulpling";

  /// The current shark; null after a reset.
  engine::Weak<SharkProxy> _SharkProxy;
  /// Revives used in this match.
  int _ReviveCount = 0;
  engine::Weak<RankCtrl> _rankCtrl;

  /// Called by Launch every physics step while the match is in Play, before the AI.
  void OnUpdate();
  void Init(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);
  void Continue(const MsgArgs& objs);

 protected:
  void awake() override;
  void onDestroy() override;
};
