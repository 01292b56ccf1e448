#include "kit/cloud/CloudAnalyticsService.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "kit/core/AnalyticsEventLog.h"
#include "kit/core/DoOnMainThread.h"

namespace Quellio::Lumakit::Core {

namespace {

constexpr std::string_view kBackend = "cloud";

std::string ReachabilityName() { return engine::NetworkReachabilityName(engine::Reachability::Current()); }

nlohmann::ordered_json ToJson(const std::vector<sdk::cloud::Parameter>& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const sdk::cloud::Parameter& p : parameters) {
    std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  }
  return params;
}

}  // namespace

std::string CloudAnalyticsService::ValidateCloudName(std::string_view inputStr) {
  std::string name(inputStr);
  for (char& c : name) {
    if (c == ' ' || c == '-') c = '_';
  }
  return name;
}

void CloudAnalyticsService::Enable(bool value) {
  m_isEnable = value;
  if (!value) return;
  ServiceStatus = Core::ServiceStatus::Available;
  sdk::cloud::CloudAnalytics::SetAnalyticsCollectionEnabled(true);
  engine::Log::Info("Enabling CLOUD ANALYTIC.");
  LogEvent(EVENT_INITIALIZE);
  DoOnMainThread::QueueOnMainThread(&CloudAnalyticsService::CountSession);
}

void CloudAnalyticsService::CountSession() {
  // Without stored preferences (tools, tests that run no storage) there is nothing to count into,
  // and values set while they are closed would surface in the next storage opened.
  if (!engine::Preferences::IsOpen()) return;
  const int session = engine::Preferences::GetInt(OPEN_SESSION_KEY, 0) + 1;
  engine::Preferences::SetInt(OPEN_SESSION_KEY, session);
  try {
    sdk::cloud::CloudAnalytics::SetUserProperty(OPEN_SESSION_KEY, std::to_string(session));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cloud SetUserProperty Exception:") + e.what());
  }
}

void CloudAnalyticsService::LogEvent(std::string_view eventName) {
  const std::string name = ValidateCloudName(eventName);
  if (!Enable()) return;
  const std::string reachability = ReachabilityName();
  try {
    sdk::cloud::CloudAnalytics::LogEvent(name, PARAM_INTERNET_STATUS, reachability);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cloud LogEvent Exception:") + e.what());
    return;
  }
  WriteAnalyticsEvent(kBackend, name, {{std::string(PARAM_INTERNET_STATUS), reachability}});
}

void CloudAnalyticsService::LogEvent(std::string_view eventName, const AnalyticsParameters* para) {
  const std::string name = ValidateCloudName(eventName);
  if (!para || para->empty()) {
    LogEvent(std::string_view(name));
    return;
  }
  std::vector<sdk::cloud::Parameter> list;
  list.reserve(para->size() + 1);
  for (const auto& [key, value] : *para) {
    std::string parameterName = ValidateCloudName(key);
    if (IsMissing(value)) {
      engine::Log::Warning("Parameter " + key + " is null");
    } else if (const auto* wide = std::get_if<int64_t>(&value)) {
      list.emplace_back(std::move(parameterName), *wide);
    } else if (const auto* single = std::get_if<float>(&value)) {
      list.emplace_back(std::move(parameterName), static_cast<double>(*single));
    } else if (const auto* real = std::get_if<double>(&value)) {
      list.emplace_back(std::move(parameterName), *real);
    } else {
      // Texts, 32-bit integers (as their digits) and lists go as texts.
      list.emplace_back(std::move(parameterName), ToText(value));
    }
  }
  LogEvent(name, std::move(list));
}

void CloudAnalyticsService::LogEvent(std::string_view eventName, std::vector<sdk::cloud::Parameter> para) {
  if (engine::Application::isDebugBuild()) engine::Log::Info(eventName);
  const std::string name = ValidateCloudName(eventName);
  if (!Enable()) return;
  para.emplace_back(std::string(PARAM_INTERNET_STATUS), ReachabilityName());
  try {
    sdk::cloud::CloudAnalytics::LogEvent(name, para);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cloud LogEvent Exception:") + e.what());
    return;
  }
  if (engine::EventLog::enabled()) WriteAnalyticsEvent(kBackend, name, ToJson(para));
}

}  // namespace Quellio::Lumakit::Core
