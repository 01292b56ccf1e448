#pragma once
#include <memory>
#include <string_view>
#include <typeindex>

#include "engine/core/Component.h"
#include "kit/attribution/AttributionConfiguration.h"
#include "kit/attribution/IAttributionService.h"
#include "kit/core/IStartup.h"
#include "kit/core/InjectServiceAttribute.h"
#include "kit/core/ServiceStatus.h"
#include "sdk/attribution/ConversionDataReceiver.h"
#include "sdk/attribution/Tracker.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend: starts the attribution SDK from the "attribution" configuration and
/// sends it every event as a map of texts. One variant per platform decides how it starts.
class AttributionService : public engine::Component,
                           public IAttributionService,
                           public IStartup,
                           public sdk::attribution::IConversionDataReceiver {
 public:
  static ServiceConfigurationAttribute ServiceConfiguration() {
    return {"attribution", std::type_index(typeid(AttributionConfiguration))};
  }

  AttributionService() { m_values.resize(24); }  // room for the longest event's values

  std::shared_ptr<const AttributionConfiguration> configuration;
  Core::ServiceStatus ServiceStatus = Core::ServiceStatus::None;
  bool IsInitialized = false;

  void onConversionDataSuccess(std::string_view conversionData) override;
  void onConversionDataFail(std::string_view error) override;
  void onAppOpenAttribution(std::string_view attributionData) override;
  void onAppOpenAttributionFailure(std::string_view error) override;
  /// Sends {"attr_count": "1"}.
  void LogEvent(std::string_view eventName) override;
  /// Sends the present values as texts, in the dictionary's order; missing values are left out.
  void LogEvent(std::string_view eventName, const AnalyticsParameters* param) override;
  void Startup() override;
  void Init(std::string_view devKey, std::string_view appId) override = 0;
  void AttributionTrackerCallbacks() override = 0;
  [[nodiscard]] Core::ServiceStatus GetStatus() override { return ServiceStatus; }

 protected:
  /// Device start-up: initialise the SDK with this component as its receiver, start it, then
  /// report the session. An SDK that refuses the configuration leaves the service unavailable.
  void InitTracker(std::string_view devKey, std::string_view appId);
  /// The map the SDK is sent for `param`.
  [[nodiscard]] static sdk::attribution::EventValues ToEventValues(const AnalyticsParameters* param);
  /// Writes that map into the first entries of `values` in place (their texts keep their
  /// storage), adding entries as needed; returns how many it wrote.
  static size_t FillEventValues(const AnalyticsParameters* param, sdk::attribution::EventValues& values);

 private:
  bool trackerRefused_ = false;  // set by InitTracker during Startup's Init
  sdk::attribution::EventValues m_values;  // the event being sent, reused from event to event
};

}  // namespace Quellio::Lumakit::Core
