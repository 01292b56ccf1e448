#include "kit/attribution/AttributionService.h"

#include <nlohmann/json.hpp>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "kit/core/AnalyticsEventLog.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/ConfigKey.h"
#include "kit/core/ConfigurationService.h"

namespace Quellio::Lumakit::Core {

namespace {

constexpr std::string_view kBackend = "attribution";

void Send(std::string_view eventName, const sdk::attribution::EventValues& values) {
  sdk::attribution::Tracker::SendEvent(eventName, values);
  if (!engine::EventLog::enabled()) return;
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values) params[key] = value;
  WriteAnalyticsEvent(kBackend, eventName, params);
}

}  // namespace

void AttributionService::Startup() {
  auto* configurations = Bootstrap::GetService<ConfigurationService>();
  configuration = configurations
                      ? configurations->GetConfiguration<AttributionService, AttributionConfiguration>()
                      : nullptr;
  if (configuration && ConfigKey::IsMissingOrPlaceholder(configuration->devKey)) {
    engine::Log::Warning(ConfigKey::Warning("Attribution", "devKey"));
    ServiceStatus = Core::ServiceStatus::Unvailable;
  } else if (configuration) {
    trackerRefused_ = false;
    Init(configuration->devKey, configuration->appId);
    ServiceStatus = trackerRefused_ ? Core::ServiceStatus::Unvailable : Core::ServiceStatus::Available;
  } else {
    ServiceStatus = Core::ServiceStatus::Unvailable;
    engine::Log::Error("Attribution initializing is failed. Configuration not found.");
  }
  Bootstrap::OnServiceUpdate(this);
}

void AttributionService::InitTracker(std::string_view devKey, std::string_view appId) {
  if (!sdk::attribution::Tracker::Init(devKey, appId, this)) {
    trackerRefused_ = true;
    engine::Log::Error("Attribution initializing is failed. The SDK refused its configuration.");
    return;
  }
  sdk::attribution::Tracker::Start();
  IsInitialized = true;
  LogEvent("attr_open_session");
}

sdk::attribution::EventValues AttributionService::ToEventValues(const AnalyticsParameters* param) {
  sdk::attribution::EventValues values;
  if (!param) return values;
  for (const auto& [key, value] : *param) {
    if (!IsMissing(value)) values.emplace_back(key, ToText(value));
  }
  return values;
}

void AttributionService::LogEvent(std::string_view eventName) { Send(eventName, {{"attr_count", "1"}}); }

void AttributionService::LogEvent(std::string_view eventName, const AnalyticsParameters* param) {
  Send(eventName, ToEventValues(param));
}

void AttributionService::onConversionDataSuccess(std::string_view conversionData) {
  sdk::attribution::Tracker::DebugLog("onConversionDataSuccess", conversionData);
  (void)sdk::attribution::Tracker::ParseCallbackText(conversionData);  // nothing reads the campaign yet
}

void AttributionService::onConversionDataFail(std::string_view error) {
  sdk::attribution::Tracker::DebugLog("onConversionDataFail", error);
}

void AttributionService::onAppOpenAttribution(std::string_view attributionData) {
  sdk::attribution::Tracker::DebugLog("onAppOpenAttribution", attributionData);
  (void)sdk::attribution::Tracker::ParseCallbackText(attributionData);
}

void AttributionService::onAppOpenAttributionFailure(std::string_view error) {
  sdk::attribution::Tracker::DebugLog("onAppOpenAttributionFailure", error);
}

}  // namespace Quellio::Lumakit::Core
