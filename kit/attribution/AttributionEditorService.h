#pragma once
#include "kit/attribution/AttributionService.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend in an editor: no SDK, every event becomes an info line.
class AttributionEditorService : public AttributionService {
 public:
  /// Logs the session only; the SDK is not started and IsInitialized stays false.
  void Init(std::string_view devKey, std::string_view appId) override;
  void AttributionTrackerCallbacks() override { LogEvent("attr_editor_conversion"); }
  /// "[Editor] LogEvent " + name.
  void LogEvent(std::string_view eventName) override;
  /// "[Editor] LogEvent params: " + "key=value, " for every entry (the name is not written).
  void LogEvent(std::string_view eventName, const AnalyticsParameters* param) override;
};

}  // namespace Quellio::Lumakit::Core
