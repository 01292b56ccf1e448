#pragma once
#include <string_view>
#include <vector>

#include "kit/core/AnalyticsParameters.h"
#include "kit/core/IAnalytics.h"

namespace Quellio::Lumakit::Core {

/// The registered analytics backends, in registration order; none without a registry.
[[nodiscard]] std::vector<IAnalytics*> AnalyticsBackends();

/// With no backend registered: writes "Analytics Service is not available" and returns false.
bool AnalyticsAvailable(const std::vector<IAnalytics*>& backends);

/// Hands the event to every registered backend, the same dictionary to each; with none, the
/// event is reported as not available and dropped.
void FanOut(std::string_view eventName, const AnalyticsParameters& param);

}  // namespace Quellio::Lumakit::Core
