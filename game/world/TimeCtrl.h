#pragma once
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

/// The match clock: counts match time in physics steps of play, drives the HUD's timed
/// announcements and ends the match with Win when the time is up.
class TimeCtrl : public SingletonComponent<TimeCtrl> {
 public:
  float _duration = 120;
  float _timeCount = 0;
  float _cTimeShow = 0;
  float _halfTime = 0;
  float _prepareHalfTime = 0;
  float _30sRemaining = 0;
  float _3sRemaining = 0;
  bool _isShowPrepareHalfTime = false;
  bool _isShow30sRemain = false;

  [[nodiscard]] float _Duration() const noexcept { return _duration; }

  /// Called by Launch every physics step while the match is in Play.
  void OnUpdate();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Init(const MsgArgs& ojbs);
};
