#pragma once
#include "kit/attribution/AttributionService.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend on an iPhone.
class AttributionIosService : public AttributionService {
 public:
  void Init(std::string_view devKey, std::string_view appId) override { InitTracker(devKey, appId); }
  void AttributionTrackerCallbacks() override { LogEvent("attr_ios_conversion"); }
};

}  // namespace Quellio::Lumakit::Core
