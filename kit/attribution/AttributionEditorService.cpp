/*
 * Stands in for the SDK while running in an editor: each event is written as an info line and then
 * handed to the analytics event log under the backend name "attribution", with no tracker call
 * made here.
 */
#include "kit/attribution/AttributionEditorService.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "kit/core/AnalyticsEventLog.h"

namespace Quellio::Lumakit::Core {

void AttributionEditorService::Init(std::string_view, std::string_view) { LogEvent("attr_open_session"); }

void AttributionEditorService::LogEvent(std::string_view eventName) {
  engine::Log::Info(fmt::format("[Editor] LogEvent {}", eventName));
  WriteAnalyticsEvent("attribution", eventName, nlohmann::ordered_json::object());
}

void AttributionEditorService::LogEvent(std::string_view eventName, const AnalyticsParameters* param) {
  std::string text;
  if (param) {
    for (const auto& [key, value] : *param) text += fmt::format("{0}={1}, ", key, ToText(value));
  }
  engine::Log::Info("[Editor] LogEvent params: " + text);
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  // ToEventValues drops missing values, so a missing entry still shows its key in the info line
  // but is absent from the recorded event.
  for (const auto& [key, value] : ToEventValues(param)) params[key] = value;
  WriteAnalyticsEvent("attribution", eventName, params);
}

}  // namespace Quellio::Lumakit::Core
