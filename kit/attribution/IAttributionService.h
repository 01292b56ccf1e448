#pragma once
#include <string_view>

#include "kit/core/IAnalytics.h"
#include "kit/core/IStatefulService.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend of the running platform.
class IAttributionService : public IAnalytics, public IStatefulService {
 public:
  virtual void Init(std::string_view devKey, std::string_view ituneId) = 0;
  virtual void AttributionTrackerCallbacks() = 0;
};

}  // namespace Quellio::Lumakit::Core
