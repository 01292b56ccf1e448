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
};
