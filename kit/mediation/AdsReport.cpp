/*
 * Calls one chosen method on the registered analytics service and catches whatever it throws, so
 * the caller's next step still runs.
 */
#include "kit/mediation/AdsReport.h"

#include <exception>

#include "kit/core/Bootstrap.h"
#include "kit/core/GuardedEvent.h"

namespace Quellio::Lumakit::Core {

void ReportAds(void (IAdsAnalytics::*event)()) {
  IAdsAnalytics* analytics = Bootstrap::GetService<IAdsAnalytics>();
  if (!analytics) return;
  try {
    (analytics->*event)();
  } catch (const std::exception& error) {
    ReportSubscriberFailure(error.what());
  } catch (...) {
    ReportSubscriberFailure("unknown exception");
  }
}

}  // namespace Quellio::Lumakit::Core
