#pragma once
#include "kit/attribution/AttributionService.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend on an Android device.
class AttributionAndroidService : public AttributionService {
 public:
  void Init(std::string_view devKey, std::string_view appId) override { InitTracker(devKey, appId); }
  void AttributionTrackerCallbacks() override { LogEvent("attr_android_conversion"); }
};

}  // namespace Quellio::Lumakit::Core
