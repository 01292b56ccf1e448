#pragma once
#include <string_view>

#include "kit/core/AnalyticsParameters.h"
#include "kit/core/IAnalytics.h"

namespace Quellio::Lumakit::Core {

/// Whether any analytics backend is registered; with none, writes "Analytics Service is not
/// available" and returns false.
bool AnalyticsAvailable();

/// Hands the event to every registered backend, in registration order, the same dictionary to
/// each; with none, the event is reported as not available and dropped.
void FanOut(std::string_view eventName, const AnalyticsParameters& param);

}  // namespace Quellio::Lumakit::Core
