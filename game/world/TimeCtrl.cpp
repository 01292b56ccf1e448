/*
 * Runs the match countdown: an Init message resets the elapsed time and works out the marks, and
 * each OnUpdate then advances the clock and compares it with them. Init must come first, since
 * until then the marks are zero and would count as passed.
 */
#include "game/world/TimeCtrl.h"

#include "engine/core/Time.h"
#include "game/screens/UIIngame.h"
#include "game/shell/Send.h"

namespace {

// The HUD, made hidden on first use; null (logged once by the window manager) when it cannot be.
UIIngame* Hud() { return BaseWindowWrapper<UIIngame>::Instance(); }

}  // namespace

void TimeCtrl::awake() {
  SingletonComponent<TimeCtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &TimeCtrl::Init));
}

void TimeCtrl::onDestroy() { Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &TimeCtrl::Init)); }

void TimeCtrl::Init(const MsgArgs&) {
  _timeCount = 0;
  // With the default duration of 120, the marks fall at 55, 90 and 117 seconds elapsed.
  _halfTime = _duration * 0.5f;
  _prepareHalfTime = _halfTime - 5;
  _30sRemaining = _duration - 30;
  _3sRemaining = _duration - 3;
  if (UIIngame* hud = Hud()) hud->SetTime(_duration - _timeCount);
  _isShowPrepareHalfTime = false;
  _isShow30sRemain = false;
}

void TimeCtrl::OnUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  _timeCount += dt;
  _cTimeShow += dt;
  if (_cTimeShow >= 1) {
    _cTimeShow = 0;
    if (UIIngame* hud = Hud()) {
      hud->SetTime(_duration - _timeCount);
      if (_timeCount >= _3sRemaining) hud->Set3sRemaining(_duration - _timeCount);
    }
  }
  // The comparison stays true after the mark, so the flag limits the notice to one per Init.
  if (!_isShowPrepareHalfTime && _timeCount >= _prepareHalfTime) {
    _isShowPrepareHalfTime = true;
    if (UIIngame* hud = Hud()) hud->ShowPrepareHalfTime();
  }
  if (!_isShow30sRemain && _timeCount >= _30sRemaining) {
    _isShow30sRemain = true;
    if (UIIngame* hud = Hud()) hud->Show30sRemain();
  }
  if (_timeCount >= _duration) Send::SendMsg(SendType::Win, EmptyArgs());
}
