/*
 * Sends events to the cloud SDK with cleaned names and the current network state, and counts
 * sessions in the stored preferences. Enable(true) prepares the parameter slots, switches
 * collection on, sends a first event and queues the session count. Events with parameters are
 * written into the reused slots, then Send puts the network state behind them and passes on the
 * used part; events without parameters skip the slots. Later events overwrite m_name and the
 * slots, so one event must be finished before the next begins.
 */
#include "kit/cloud/CloudAnalyticsService.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <span>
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

std::string_view ReachabilityName() { return engine::NetworkReachabilityName(engine::Reachability::Current()); }

// Assigns in place, so a text slot keeps its storage from one event to the next.
void AssignText(sdk::cloud::Parameter::Value& value, std::string_view text) {
  if (auto* held = std::get_if<std::string>(&value)) {
    held->assign(text);
  } else {
    // A slot that last held a number has no string to reuse, so the variant switches to a new one.
    value = std::string(text);
  }
}

// Writes into an existing string so that its storage is reused; "song-id 2" comes out as
// "song_id_2".
void AssignCloudName(std::string& name, std::string_view inputStr) {
  name.assign(inputStr);
  for (char& c : name) {
    if (c == ' ' || c == '-') c = '_';
  }
}

nlohmann::ordered_json ToJson(std::span<const sdk::cloud::Parameter> parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const sdk::cloud::Parameter& p : parameters) {
    // Visiting keeps each value's own type, so an integer or a double is recorded as a JSON
    // number. If two names become equal once cleaned, as "a-b" and "a b" do, the object keeps the
    // later value only, while the SDK is given both.
    std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  }
  return params;
}

}  // namespace

std::string CloudAnalyticsService::ValidateCloudName(std::string_view inputStr) {
  std::string name;
  AssignCloudName(name, inputStr);
  return name;
}

void CloudAnalyticsService::Enable(bool value) {
  // Must be set before the LogEvent further down, which drops events while the flag is false.
  m_isEnable = value;
  if (!value) return;
  // Slots for the longest event, with room in each for a parameter name and text as long as the
  // network state's, so events sent in play find their storage there.
  while (m_parameters.size() < kWarmSlots) {
    sdk::cloud::Parameter& slot = m_parameters.emplace_back(std::string(), std::string());
    slot.name.reserve(32);
    std::get<std::string>(slot.value).reserve(32);
  }
  ServiceStatus = Core::ServiceStatus::Available;
  sdk::cloud::CloudAnalytics::SetAnalyticsCollectionEnabled(true);
  engine::Log::Info("Enabling CLOUD ANALYTIC.");
  LogEvent(EVENT_INITIALIZE);
  // CountSession is static, so the queued call holds no pointer to this component and does not
  // depend on it still being there.
  DoOnMainThread::QueueOnMainThread(&CloudAnalyticsService::CountSession);
}

void CloudAnalyticsService::CountSession() {
  // Without stored preferences (tools, tests that run no storage) there is nothing to count into,
  // and values set while they are closed would surface in the next storage opened.
  if (!engine::Preferences::IsOpen()) return;
  // A first run reads the default 0 and stores 1; with 4 stored, this run becomes session 5.
  const int session = engine::Preferences::GetInt(OPEN_SESSION_KEY, 0) + 1;
  engine::Preferences::SetInt(OPEN_SESSION_KEY, session);
  try {
    // The new count is already in the preferences at this point, so an exception costs only the
    // user property.
    sdk::cloud::CloudAnalytics::SetUserProperty(OPEN_SESSION_KEY, std::to_string(session));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cloud SetUserProperty Exception:") + e.what());
  }
}

void CloudAnalyticsService::LogEvent(std::string_view eventName) {
  AssignCloudName(m_name, eventName);
  if (!Enable()) return;
  const std::string_view reachability = ReachabilityName();
  try {
    sdk::cloud::CloudAnalytics::LogEvent(m_name, PARAM_INTERNET_STATUS, reachability);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cloud LogEvent Exception:") + e.what());
    return;
  }
  // Reached only when the SDK call did not throw, so a failed event leaves an error line but no
  // entry in the event log.
  if (engine::EventLog::enabled()) {
    WriteAnalyticsEvent(kBackend, m_name, {{std::string(PARAM_INTERNET_STATUS), reachability}});
  }
}

void CloudAnalyticsService::LogEvent(std::string_view eventName, const AnalyticsParameters* para) {
  // The overload without parameters sends the network state alone, and it does not write the info
  // line that Send writes in debug builds.
  if (!para || para->empty()) {
    LogEvent(eventName);
    return;
  }
  size_t count = 0;
  for (const auto& [key, value] : *para) {
    if (IsMissing(value)) {
      engine::Log::Warning("Parameter " + key + " is null");
      continue;
    }
    // count moves on for present values only, which keeps the used slots contiguous: if the second
    // of three values is missing, the other two land in slots 0 and 1.
    sdk::cloud::Parameter& slot = Slot(count++);
    AssignCloudName(slot.name, key);
    if (const auto* wide = std::get_if<int64_t>(&value)) {
      slot.value = *wide;
    } else if (const auto* single = std::get_if<float>(&value)) {
      // Widening to double is exact, so a float 0.1 goes out as roughly 0.100000001, not as 0.1.
      slot.value = static_cast<double>(*single);
    } else if (const auto* real = std::get_if<double>(&value)) {
      slot.value = *real;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      AssignText(slot.value, *text);
    } else {
      // 32-bit integers (as their digits) and lists go as texts.
      AssignText(slot.value, ToText(value));
    }
  }
  Send(eventName, count);
}

void CloudAnalyticsService::LogEvent(std::string_view eventName, std::vector<sdk::cloud::Parameter> para) {
  for (size_t i = 0; i < para.size(); ++i) Slot(i) = std::move(para[i]);
  Send(eventName, para.size());
}

sdk::cloud::Parameter& CloudAnalyticsService::Slot(size_t index) {
  // Grows by one slot at most, so indices must be asked for in order without gaps. Growth can move
  // the vector's storage, which invalidates references and spans taken earlier.
  if (index == m_parameters.size()) m_parameters.emplace_back(std::string(), int64_t{0});
  return m_parameters[index];
}

void CloudAnalyticsService::Send(std::string_view eventName, size_t count) {
  if (engine::Application::isDebugBuild()) engine::Log::Info(eventName);
  AssignCloudName(m_name, eventName);
  if (!Enable()) return;
  // This call may grow the vector, so the span is built only afterwards. With three parameters the
  // network state takes slot 3 and count becomes 4.
  sdk::cloud::Parameter& reachability = Slot(count++);
  reachability.name.assign(PARAM_INTERNET_STATUS);
  AssignText(reachability.value, ReachabilityName());
  const std::span<const sdk::cloud::Parameter> parameters(m_parameters.data(), count);
  try {
    sdk::cloud::CloudAnalytics::LogEvent(m_name, parameters);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cloud LogEvent Exception:") + e.what());
    return;
  }
  if (engine::EventLog::enabled()) WriteAnalyticsEvent(kBackend, m_name, ToJson(parameters));
}

}  // namespace Quellio::Lumakit::Core
