/*
 * Reads the configuration at start-up, lets the platform variant's Init start the tracker, and
 * turns analytics parameters into pairs of key and text for the SDK. On devices Init leads to
 * InitTracker, which reports a refusal through trackerRefused_, and Startup settles the status
 * from that flag. Both LogEvent overloads end in Send, which passes the event to the tracker first
 * and then mirrors it into the event log if that is enabled.
 */
#include "kit/attribution/AttributionService.h"

#include <nlohmann/json.hpp>
#include <span>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "kit/core/AnalyticsEventLog.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/ConfigKey.h"
#include "kit/core/ConfigurationService.h"

namespace Quellio::Lumakit::Core {

namespace {

constexpr std::string_view kBackend = "attribution";

void Send(std::string_view eventName, std::span<const sdk::attribution::EventValue> values) {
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
  // A missing or placeholder key ends here without calling Init, so the tracker is not started
  // with it.
  if (configuration && ConfigKey::IsMissingOrPlaceholder(configuration->devKey)) {
    engine::Log::Warning(ConfigKey::Warning("Attribution", "devKey"));
    ServiceStatus = Core::ServiceStatus::Unvailable;
  } else if (configuration) {
    // Cleared before Init because Init returns nothing: InitTracker sets the flag on a refusal,
    // while a variant that does not call InitTracker, such as the editor one, leaves it false and
    // comes out Available.
    trackerRefused_ = false;
    Init(configuration->devKey, configuration->appId);
    ServiceStatus = trackerRefused_ ? Core::ServiceStatus::Unvailable : Core::ServiceStatus::Available;
  } else {
    ServiceStatus = Core::ServiceStatus::Unvailable;
    engine::Log::Error("Attribution initializing is failed. Configuration not found.");
  }
  // Reached on all three paths and only after ServiceStatus is set, so a failed start is announced
  // as well as a successful one.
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

size_t AttributionService::FillEventValues(const AnalyticsParameters* param, sdk::attribution::EventValues& values) {
  size_t count = 0;
  if (!param) return count;
  for (const auto& [key, value] : *param) {
    if (IsMissing(value)) continue;
    // count is at most values.size(), so adding one entry is enough: with 24 entries and 25
    // present values, only the 25th grows the vector. Entries past count keep the texts of earlier
    // events, so a caller must go by the returned count.
    if (count == values.size()) values.emplace_back();
    auto& [slotKey, slotText] = values[count++];
    slotKey.assign(key);
    if (const auto* text = std::get_if<std::string>(&value)) {
      slotText.assign(*text);
    } else {
      slotText.assign(ToText(value));
    }
  }
  return count;
}

sdk::attribution::EventValues AttributionService::ToEventValues(const AnalyticsParameters* param) {
  sdk::attribution::EventValues values;
  values.resize(FillEventValues(param, values));
  return values;
}

void AttributionService::LogEvent(std::string_view eventName) {
  const sdk::attribution::EventValue count[] = {{"attr_count", "1"}};
  Send(eventName, count);
}

void AttributionService::LogEvent(std::string_view eventName, const AnalyticsParameters* param) {
  const size_t count = FillEventValues(param, m_values);
  // The span stops at count because m_values does not shrink, and its tail may still hold the
  // pairs of a longer event sent before.
  Send(eventName, std::span(m_values.data(), count));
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
