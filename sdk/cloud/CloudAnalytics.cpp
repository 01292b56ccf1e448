#include "sdk/cloud/CloudAnalytics.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace sdk::cloud {

namespace {

struct AnalyticsState {
  bool collectionEnabled = false;
  std::vector<LoggedEvent> events;
  std::map<std::string, std::string, std::less<>> userProperties;
  bool writeFailureReported = false;
};

AnalyticsState& S() {
  static AnalyticsState state;
  return state;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

void RequireValidName(std::string_view what, std::string_view name) {
  bool valid = !name.empty() && name.size() <= CloudAnalytics::kMaxNameLength && IsAsciiLetter(name.front());
  for (char c : name) valid = valid && (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_');
  if (!valid) {
    throw std::invalid_argument(std::string(what) + " '" + std::string(name) +
                                "' must be 1 to 40 letters, digits or underscores, starting with a letter");
  }
}

void Append(const nlohmann::ordered_json& line) {
  AnalyticsState& s = S();
  const std::string file = CloudAnalytics::EventsFile();
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::ofstream out(file, std::ios::app);
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  if (!out && !s.writeFailureReported) {
    s.writeFailureReported = true;
    engine::Log::Warning("cloud analytics: cannot write " + file + "; events stay in memory");
  }
}

void Record(LoggedEvent event) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const Parameter& p : event.parameters) {
    std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  }
  Append({{"event", event.name}, {"params", params}});
  S().events.push_back(std::move(event));
}

}  // namespace

void CloudAnalytics::SetAnalyticsCollectionEnabled(bool enabled) { S().collectionEnabled = enabled; }

void CloudAnalytics::LogEvent(std::string_view name, std::string_view parameterName,
                              std::string_view parameterValue) {
  RequireValidName("event name", name);
  RequireValidName("parameter name", parameterName);
  if (!S().collectionEnabled) return;
  Record({std::string(name), {Parameter(std::string(parameterName), std::string(parameterValue))}});
}

void CloudAnalytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
  RequireValidName("event name", name);
  for (const Parameter& p : parameters) RequireValidName("parameter name", p.name);
  if (!S().collectionEnabled) return;
  Record({std::string(name), parameters});
}

void CloudAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  RequireValidName("user property", name);
  S().userProperties[std::string(name)] = std::string(value);
  Append({{"user_property", name}, {"value", value}});
}

std::string CloudAnalytics::EventsFile() {
  const std::string& folder = engine::Application::persistentDataPath();
  return folder.empty() ? std::string()
                        : (std::filesystem::path(folder) / "cloud-analytics" / "events.jsonl").string();
}

bool CloudAnalytics::CollectionEnabled() { return S().collectionEnabled; }

std::vector<LoggedEvent> CloudAnalytics::LoggedEvents() { return S().events; }

std::optional<std::string> CloudAnalytics::UserProperty(std::string_view name) {
  auto it = S().userProperties.find(name);
  if (it == S().userProperties.end()) return std::nullopt;
  return it->second;
}

void CloudAnalytics::Reset() { S() = AnalyticsState{}; }

}  // namespace sdk::cloud
