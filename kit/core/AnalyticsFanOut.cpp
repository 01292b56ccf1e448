/*
 * Passes one analytics event to the registered backends, after a check that logs an error when
 * there are none.
 */
#include "kit/core/AnalyticsFanOut.h"

#include "engine/core/Log.h"
#include "kit/core/Bootstrap.h"

namespace Quellio::Lumakit::Core {

bool AnalyticsAvailable() {
  bool any = false;
  if (Bootstrap* registry = Bootstrap::Instance()) registry->ForEachService<IAnalytics>([&](IAnalytics*) { any = true; });
  if (!any) engine::Log::Error("Analytics Service is not available");
  return any;
}

void FanOut(std::string_view eventName, const AnalyticsParameters& param) {
  if (!AnalyticsAvailable()) return;
  // Instance() needs no null check here: AnalyticsAvailable() returns true only after finding a
  // service in a live registry.
  Bootstrap::Instance()->ForEachService<IAnalytics>(
      [&](IAnalytics* backend) { backend->LogEvent(eventName, &param); });
}

}  // namespace Quellio::Lumakit::Core
