#include "kit/core/AnalyticsFanOut.h"

#include "engine/core/Log.h"
#include "kit/core/Bootstrap.h"

namespace Quellio::Lumakit::Core {

std::vector<IAnalytics*> AnalyticsBackends() {
  Bootstrap* registry = Bootstrap::Instance();
  return registry ? registry->GetRequiredServices<IAnalytics>() : std::vector<IAnalytics*>{};
}

bool AnalyticsAvailable(const std::vector<IAnalytics*>& backends) {
  if (!backends.empty()) return true;
  engine::Log::Error("Analytics Service is not available");
  return false;
}

void FanOut(std::string_view eventName, const AnalyticsParameters& param) {
  const std::vector<IAnalytics*> backends = AnalyticsBackends();
  if (!AnalyticsAvailable(backends)) return;
  for (IAnalytics* backend : backends) backend->LogEvent(eventName, &param);
}

}  // namespace Quellio::Lumakit::Core
