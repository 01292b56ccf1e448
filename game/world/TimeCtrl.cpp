#include "game/world/TimeCtrl.h"

#include "engine/core/Time.h"
#include "game/shell/Send.h"

void TimeCtrl::awake() {
  SingletonComponent<TimeCtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &TimeCtrl::Init));
}

void TimeCtrl::onDestroy() { Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &TimeCtrl::Init)); }

void TimeCtrl::Init(const MsgArgs&) {
  _timeCount = 0;
  _halfTime = _duration * 0.5f;
  _prepareHalfTime = _halfTime - 5;
  _30sRemaining = _duration - 30;
  _3sRemaining = _duration - 3;
  // FIXME: UIIngame.SetTime(_duration - _timeCount) once the HUD exists.
  _isShowPrepareHalfTime = false;
  _isShow30sRemain = false;
}

void TimeCtrl::OnUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  _timeCount += dt;
  _cTimeShow += dt;
  if (_cTimeShow >= 1) {
    _cTimeShow = 0;
    // FIXME: UIIngame.SetTime, and Set3sRemaining from _3sRemaining on, once the HUD exists.
  }
  if (!_isShowPrepareHalfTime && _timeCount >= _prepareHalfTime) {
    _isShowPrepareHalfTime = true;
    // FIXME: UIIngame.ShowPrepareHalfTime() once the HUD exists.
  }
  if (!_isShow30sRemain && _timeCount >= _30sRemaining) {
    _isShow30sRemain = true;
    // FIXME: UIIngame.Show30sRemain() once the HUD exists.
  }
  if (_timeCount >= _duration) Send::SendMsg(SendType::Win, EmptyArgs());
}
