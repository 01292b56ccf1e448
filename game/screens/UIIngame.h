#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/shell/BaseWindowWrapper.h"
#include "game/shell/BroadcastCallBack.h"

class MarkerLayer;
class RankCtrl;
class RankUIProxy;
class RevivePanelProxy;
namespace engine {
class Button;
class Joystick;
class RectTransform;
class Text;
}  // namespace engine

/// The screen of a match: joystick, play button, clock, kills, the live rank panel, the
/// half-time countdown and break, the thirty-seconds notice, the final seconds and the revive
/// panel.
class UIIngame : public BaseWindowWrapper<UIIngame> {
 public:
  engine::Weak<engine::Joystick> _joystick;
  engine::Weak<engine::Button> _playBtn;
  engine::Weak<engine::Text> _timeTxt;
  engine::Weak<engine::Text> _killTxt;
  engine::Weak<engine::Text> _halfTimePrepareTxt;
  std::vector<engine::Weak<RankUIProxy>> _rankUIProxies;
  engine::Weak<RankUIProxy> _PlayerRankProxies;
  engine::Weak<engine::RectTransform> _halfTimePanel;
  engine::Weak<RevivePanelProxy> _revive;
  engine::Weak<engine::RectTransform> _30sRemainPanel;
  engine::Weak<engine::Text> _30sRemainTxt;
  std::vector<engine::Weak<engine::RectTransform>> _leftRect;
  std::vector<engine::Weak<engine::RectTransform>> _rightRect;
  engine::Weak<engine::RectTransform> _halfTimeRect;
  /// Where the AI sharks' markers live: under the panels and buttons.
  engine::Weak<MarkerLayer> _markerLayer;
  std::vector<float> _leftShowPos, _leftHidePos, _rightShowPos, _rightHidePos;
  engine::Weak<RankCtrl> _rankCtrl;
  bool _IsExtraRankOpen = true;
  uint32_t _halfTimeBreaks = 0;  // counts the breaks, so a kept continuation of an earlier one does nothing
  bool _halfTimeBreakResumed = false;
  engine::Tween hideTw;
  float ToValue = 0;
  engine::Tween halfTimeTw;

  [[nodiscard]] engine::Joystick* _Joystick() const noexcept { return _joystick.get(); }
  [[nodiscard]] engine::Button* _PlayBtn() const noexcept { return _playBtn.get(); }
  /// The parent of the AI sharks' markers: the marker layer, or the HUD itself without one.
  [[nodiscard]] engine::Transform& MarkerParent();

  void InitCtrl() override;
  void OnPreOpen() override;

  void SetTime(float time);
  void Set3sRemaining(float time);
  void ShowPrepareHalfTime();
  void Show30sRemain();
  void SetKill(int kill);
  void UpdateRank();
  void Lose(const MsgArgs& objs);
  /// After a revive: clears what the kill left behind.
  void Continue(const MsgArgs& objs);
  void PlayOnClick();

  void InitLeft();
  void LeftAnim();
  void InitRight();
  void RightAnim();

 protected:
  void onDestroy() override;

 private:
  /// The countdown reached 0: the break panel, the match stops, the interstitial, then resume.
  void StartHalfTimeBreak();
};
