#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/mediation/Mediation.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

namespace sdk::mediation {

/// The full-screen "advertisement" the stand-in shows while an ad plays: a dark overlay above
/// every game screen with the ad's kind, a countdown of the seconds left and a close button
/// (closing a rewarded video early grants nothing). It takes every press while it is up.
class AdOverlay : public engine::Component {
 public:
  /// Shows, updates or hides the overlay for the ad on screen (none: hidden). Built on first use.
  static void Show(const std::optional<ShowingAd>& ad);

  engine::Weak<engine::Text> title;
  engine::Weak<engine::Text> countdown;
  engine::Weak<engine::Button> closeButton;

 private:
  static AdOverlay* Build();
  int shownSeconds_ = -1;
  std::optional<AdKind> shownKind_;
};

}  // namespace sdk::mediation
