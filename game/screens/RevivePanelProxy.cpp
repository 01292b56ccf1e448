#include "game/screens/RevivePanelProxy.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/ads/AdCtrl.h"
#include "game/screens/UIIngame.h"
#include "game/shell/Send.h"
#include "game/shell/WindowMgr.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkStatistics.h"

using engine::Tweens;
using engine::Vector3;

namespace {

// A widget whose weak reference yields null is skipped, so the rest of the panel still works
// without it.
template <class T>
void SetActive(const engine::Weak<T>& widget, bool on) {
  if (T* w = widget.get()) w->gameObject().setActive(on);
}

}  // namespace

void RevivePanelProxy::awake() {
  if (engine::Button* b = _reviveBtn.get()) b->onClick.AddListener([this] { ReviveBtn(); });
  if (engine::Button* b = _homeBtn.get()) b->onClick.AddListener([this] { HomeBtn(); });
  if (auto* home = _homeBtn ? dynamic_cast<engine::RectTransform*>(&_homeBtn->transform()) : nullptr) {
    homeY_ = home->anchoredPosition.y;
  }
  if (engine::RectTransform* box = _box.get()) {
    boxY_ = box->anchoredPosition.y;
    boxHeight_ = box->sizeDelta.y;
  }
}

// Alone (the revive was used), home takes the revive button's place and the box ends under it
// with the margin it had under both; else both stand where the template put them.
void RevivePanelProxy::PlaceHome(bool alone) {
  auto* home = _homeBtn ? dynamic_cast<engine::RectTransform*>(&_homeBtn->transform()) : nullptr;
  auto* revive = _reviveBtn ? dynamic_cast<engine::RectTransform*>(&_reviveBtn->transform()) : nullptr;
  engine::RectTransform* box = _box.get();
  if (!home || !revive) return;
  if (!alone) {
    home->anchoredPosition.y = homeY_;
    if (box) {
      box->anchoredPosition.y = boxY_;
      box->sizeDelta.y = boxHeight_;
    }
    return;
  }
  home->anchoredPosition.y = revive->anchoredPosition.y;
  if (!box) return;
  const float homeHalf = home->sizeDelta.y * 0.5f;
  const float margin = (homeY_ - homeHalf) - (boxY_ - boxHeight_ * 0.5f);
  const float top = boxY_ + boxHeight_ * 0.5f;
  const float bottom = home->anchoredPosition.y - homeHalf - margin;
  box->sizeDelta.y = top - bottom;
  box->anchoredPosition.y = (top + bottom) * 0.5f;
}

void RevivePanelProxy::Init() {
  // A delay left from the last match would otherwise fire in the new one and show the home button
  // beside a fresh revive offer.
  homeTw_.kill();
  noAdsTw_.kill();
  gameObject().setActive(false);
  SetActive(_homeBtn, false);
  SetActive(_reviveBtn, true);
  SetActive(_noAdsShow, false);
}

void RevivePanelProxy::Show() {
  homeTw_.kill();
  // A finger that was steering when the shark was eaten lets go of the stick under the panel.
  if (UIIngame* hud = UIIngame::Instance()) {
    if (engine::Joystick* stick = hud->_Joystick()) stick->Release();
  }
  PlaceHome(SharkCtrl::Instance()->_ReviveCount > 0);
  if (SharkCtrl::Instance()->_ReviveCount <= 0) {
    // The revive is offered first; the way out comes a little later.
    homeTw_ = Tweens::DelayedCall(2.0f, [this] {
                if (engine::Button* home = _homeBtn.get()) {
                  home->transform().setLocalScale(Vector3::zero());
                  home->gameObject().setActive(true);
                  Tweens::Scale(home->transform(), Vector3::one(), 0.1f).setUnscaled();
                }
              }).setTarget(this);
  } else {
    SetActive(_reviveBtn, false);
    if (engine::Button* home = _homeBtn.get()) {
      home->transform().setLocalScale(Vector3::one());
      home->gameObject().setActive(true);
    }
  }

  const AIProxy* killer = AICtrl::Instance()->_AIKillPlayer.get();
  const SharkStatistics* record = killer ? killer->_Statictis() : nullptr;
  if (!record) {
    engine::Log::Warning("RevivePanelProxy: no AI shark is recorded as the killer; the name stays as it was");
  } else if (engine::Text* name = _name.get()) {
    name->text = record->_Name;
    name->color = record->_NameColor;
  }

  gameObject().setActive(true);
  Tweens::Scale(transform(), Vector3::one(), 0.1f).setUnscaled();
  // Revive while it is offered, else home (both are marked in the template).
  engine::Engine::Get().eventSystem().selectDefaultIn(transform());
}

void RevivePanelProxy::ReviveBtn() {
  // Hidden first, so that one kill asks for one video at most.
  SetActive(_reviveBtn, false);
  AdCtrl::Instance()->ShowVideoAds(
      [this] {
        Send::SendMsg(SendType::Continue, EmptyArgs());
        if (UIIngame* hud = UIIngame::Instance()) {
          if (engine::Button* play = hud->_PlayBtn()) {
            play->gameObject().setActive(true);
            engine::Engine::Get().eventSystem().setSelected(play);
          }
        }
        Tweens::Scale(transform(), Vector3::zero(), 0.1f).setUnscaled();
        SharkCtrl::Instance()->_ReviveCount += 1;
      },
      [this] { ShowNoAdsActive(); });
}

void RevivePanelProxy::ShowNoAdsActive() {
  engine::RectTransform* notice = _noAdsShow.get();
  if (!notice) return;
  noAdsTw_.kill();
  const float x = notice->anchoredPosition.x;
  // Starting from the fixed height keeps repeated notices from climbing: with -53 each one slides
  // to 147, stays for 1 s and hides.
  notice->anchoredPosition = {x, _noAdsOriginY};
  notice->gameObject().setActive(true);
  noAdsTw_ = engine::UITweens::AnchoredPosition(*notice, {x, _noAdsOriginY + 200}, 0.3f)
                 .setUnscaled()
                 .onComplete([this] {
                   // The handle passes from the slide to the hide delay, so one kill stops
                   // whichever stage is running.
                   noAdsTw_ = Tweens::DelayedCall(1.0f, [this] { SetActive(_noAdsShow, false); }).setTarget(this);
                 });
}

void RevivePanelProxy::HomeBtn() {
  WindowMgr::Instance().CloseWindow<UIIngame>();
  // By name: the result screen is looked up like any window; a missing one is logged there.
  WindowMgr::Instance().OpenWindow("UIWin");
}
