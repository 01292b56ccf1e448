#include "sdk/cloud/CloudAnalytics.h"

#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/AppendFile.h"
#include "engine/core/JsonLine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace sdk::cloud {

namespace {

// Room for a few hundred events before the history first grows.
constexpr size_t kHistoryStart = 64 * 1024;

struct AnalyticsState {
  bool collectionEnabled = false;
  // The accepted events, as the lines written for them: held without an allocation per event.
  std::string history;
  std::map<std::string, std::string, std::less<>> userProperties;
  bool writeFailureReported = false;
  engine::JsonLine line;
  engine::AppendFile file;
  std::string fileFolder;  // the persistent storage `fileName` was made for
  std::string fileName;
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

// Appends the line being built to the events file.
void Append() {
  AnalyticsState& s = S();
  const std::string& folder = engine::Application::persistentDataPath();
  if (folder.empty()) return;
  if (folder != s.fileFolder) {
    s.fileFolder = folder;
    s.fileName = CloudAnalytics::EventsFile();
  }
  if (!s.file.appendLine(s.fileName, s.line.text()) && !s.writeFailureReported) {
    s.writeFailureReported = true;
    engine::Log::Warning("cloud analytics: cannot write " + s.fileName + "; events stay in memory");
  }
}

void WriteValue(engine::JsonLine& line, const Parameter::Value& value) {
  std::visit([&](const auto& v) { line.value(v); }, value);
}

// Starts an event's line: {"event":name,"params":{
void BeginEvent(std::string_view name) {
  engine::JsonLine& line = S().line;
  line.clear();
  line.beginObject();
  line.key("event");
  line.value(name);
  line.key("params");
  line.beginObject();
}

// Ends the line, keeps it in memory and writes it.
void EndEvent() {
  AnalyticsState& s = S();
  s.line.endObject();
  s.line.endObject();
  if (s.history.capacity() < kHistoryStart) s.history.reserve(kHistoryStart);
  s.history += s.line.text();
  s.history += '\n';
  Append();
}

// One member per name, in the order names first appear, holding the name's last value (a
// parameter given twice is written once).
void WriteParameters(engine::JsonLine& line, std::span<const Parameter> parameters) {
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& name = parameters[i].name;
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j) seen = parameters[j].name == name;
    if (seen) continue;
    size_t last = i;
    for (size_t j = i + 1; j < parameters.size(); ++j) {
      if (parameters[j].name == name) last = j;
    }
    line.key(name);
    WriteValue(line, parameters[last].value);
  }
}

LoggedEvent ParseEvent(std::string_view text) {
  const nlohmann::ordered_json line = nlohmann::ordered_json::parse(text);
  LoggedEvent event{line.at("event").get<std::string>(), {}};
  for (const auto& [name, value] : line.at("params").items()) {
    if (value.is_string()) {
      event.parameters.emplace_back(name, value.get<std::string>());
    } else if (value.is_number_integer()) {
      event.parameters.emplace_back(name, value.get<int64_t>());
    } else if (value.is_number_float()) {
      event.parameters.emplace_back(name, value.get<double>());
    } else {  // a number that was not finite is written as null
      event.parameters.emplace_back(name, std::numeric_limits<double>::quiet_NaN());
    }
  }
  return event;
}

}  // namespace

void CloudAnalytics::SetAnalyticsCollectionEnabled(bool enabled) { S().collectionEnabled = enabled; }

void CloudAnalytics::LogEvent(std::string_view name, std::string_view parameterName,
                              std::string_view parameterValue) {
  RequireValidName("event name", name);
  RequireValidName("parameter name", parameterName);
  if (!S().collectionEnabled) return;
  BeginEvent(name);
  S().line.key(parameterName);
  S().line.value(parameterValue);
  EndEvent();
}

void CloudAnalytics::LogEvent(std::string_view name, std::span<const Parameter> parameters) {
  RequireValidName("event name", name);
  for (const Parameter& p : parameters) RequireValidName("parameter name", p.name);
  if (!S().collectionEnabled) return;
  BeginEvent(name);
  WriteParameters(S().line, parameters);
  EndEvent();
}

void CloudAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  RequireValidName("user property", name);
  AnalyticsState& s = S();
  s.userProperties[std::string(name)] = std::string(value);
  s.line.clear();
  s.line.beginObject();
  s.line.key("user_property");
  s.line.value(name);
  s.line.key("value");
  s.line.value(value);
  s.line.endObject();
  Append();
}

std::string CloudAnalytics::EventsFile() {
  const std::string& folder = engine::Application::persistentDataPath();
  return folder.empty() ? std::string()
                        : (std::filesystem::path(folder) / "cloud-analytics" / "events.jsonl").string();
}

bool CloudAnalytics::CollectionEnabled() { return S().collectionEnabled; }

std::vector<LoggedEvent> CloudAnalytics::LoggedEvents() {
  std::vector<LoggedEvent> events;
  std::string_view rest = S().history;
  for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    events.push_back(ParseEvent(rest.substr(0, end)));
    rest.remove_prefix(end + 1);
  }
  return events;
}

std::optional<std::string> CloudAnalytics::UserProperty(std::string_view name) {
  auto it = S().userProperties.find(name);
  if (it == S().userProperties.end()) return std::nullopt;
  return it->second;
}

void CloudAnalytics::Reset() {
  AnalyticsState& s = S();
  s.collectionEnabled = false;
  s.history.clear();
  s.userProperties.clear();
  s.writeFailureReported = false;
  s.file.close();
}

}  // namespace sdk::cloud
