#pragma once
#include <string_view>

#include "kit/core/AnalyticsParameters.h"

namespace Quellio::Lumakit::Core {

/// An analytics backend. Every registered one receives every event.
class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void LogEvent(std::string_view eventName) = 0;
  /// `param` may be null (no dictionary at all).
  virtual void LogEvent(std::string_view eventName, const AnalyticsParameters* param) = 0;
};

}  // namespace Quellio::Lumakit::Core
