#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class RectTransform;
class Text;
}  // namespace engine

/// The panel shown when an AI shark eats the player: names the killer, offers one revive per
/// match for a rewarded video, and a home button to the result screen.
class RevivePanelProxy : public engine::Component {
 public:
  engine::Weak<engine::Button> _reviveBtn;
  engine::Weak<engine::Button> _homeBtn;
  engine::Weak<engine::Text> _name;
  engine::Weak<engine::RectTransform> _noAdsShow;
  float _noAdsOriginY = -53;
  /// The panel's box: it closes up under the home button when that is the only one shown.
  engine::Weak<engine::RectTransform> _box;

  void Init();
  void Show();
  void ReviveBtn();
  void HomeBtn();
  void ShowNoAdsActive();

 protected:
  void awake() override;

 private:
  // The delayed pop of the home button after a first kill, and the notice's slide and hide.
  engine::Tween homeTw_;
  engine::Tween noAdsTw_;
  // The template's places of the home button and the box, for a panel with both buttons.
  float homeY_ = 0;
  float boxY_ = 0;
  float boxHeight_ = 0;
  void PlaceHome(bool alone);
};
