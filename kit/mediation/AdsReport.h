#pragma once
#include "kit/core/IAdsAnalytics.h"

namespace Quellio::Lumakit::Core {

/// Reports one ads event through the registered IAdsAnalytics; nothing when none is registered.
/// A backend that throws is written as "Ads Analytics error: " + its message, kind Error, and
/// the ad unit's handler goes on: a failing report must not keep a close from the game.
void ReportAds(void (IAdsAnalytics::*event)());

}  // namespace Quellio::Lumakit::Core
