/*
 * Records analytics events and user properties locally as JSON lines. Each logging call validates
 * its names, and events are then dropped unless collection is enabled. Accepted events are built
 * in one shared line buffer between BeginEvent and EndEvent, kept in memory and written out, and
 * LoggedEvents parses them back. User properties live in a map and do not depend on the collection
 * switch.
 */
#include "sdk/cloud/CloudAnalytics.h"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/JsonLine.h"
#include "engine/platform/StoredLines.h"

namespace sdk::cloud {

namespace {

struct AnalyticsState {
  // Collection starts switched off, so events are discarded until
  // SetAnalyticsCollectionEnabled(true) is called.
  bool collectionEnabled = false;
  // The transparent comparator lets UserProperty search with a string view without building a
  // string.
  std::map<std::string, std::string, std::less<>> userProperties;
  // The file, and the accepted events kept as the lines written for them.
  engine::StoredLines lines{"cloud-analytics", "cloud analytics"};
};

AnalyticsState& S() {
  static AnalyticsState state;
  return state;
}

// Explicit ranges keep the test independent of the locale and well defined for negative char
// values, unlike std::isalpha.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

void RequireValidName(std::string_view what, std::string_view name) {
  // The empty test comes first because front() on an empty view is undefined. "level_2" passes,
  // while "2nd_level" and "level-2" throw.
  bool valid = !name.empty() && name.size() <= CloudAnalytics::kMaxNameLength && IsAsciiLetter(name.front());
  for (char c : name) valid = valid && (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_');
  if (!valid) {
    throw std::invalid_argument(std::string(what) + " '" + std::string(name) +
                                "' must be 1 to 40 letters, digits or underscores, starting with a letter");
  }
}

// Starts an event's line: {"event":name,"params":{
void BeginEvent(std::string_view name) {
  engine::JsonLine& line = S().lines.line();
  line.clear();
  line.beginObject();
  line.key("event");
  line.value(name);
  line.key("params");
  line.beginObject();
}

// Ends the line, keeps it in memory and writes it.
void EndEvent() {
  engine::JsonLine& line = S().lines.line();
  line.endObject();
  line.endObject();
  S().lines.write(true);
}

// Reverses the layout built by BeginEvent and EndEvent. A parameter's type is recovered from its
// JSON form: quoted text gives a string, a whole number an int64_t, and a number with a fraction
// or exponent a double.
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
  // Names are checked before the collection switch, so an invalid one throws even while collection
  // is off.
  RequireValidName("event name", name);
  RequireValidName("parameter name", parameterName);
  if (!S().collectionEnabled) return;
  BeginEvent(name);
  S().lines.line().key(parameterName);
  S().lines.line().value(parameterValue);
  EndEvent();
}

void CloudAnalytics::LogEvent(std::string_view name, std::span<const Parameter> parameters) {
  RequireValidName("event name", name);
  // All names are checked before the line is begun, so a bad one among several cannot leave a
  // half-built event in the shared buffer.
  for (const Parameter& p : parameters) RequireValidName("parameter name", p.name);
  if (!S().collectionEnabled) return;
  BeginEvent(name);
  S().lines.line().members(
      parameters, [](const Parameter& p) -> std::string_view { return p.name; },
      [](const Parameter& p) { std::visit([](const auto& v) { S().lines.line().value(v); }, p.value); });
  EndEvent();
}

void CloudAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  RequireValidName("user property", name);
  // A repeated name replaces the value in memory, while each call still writes a line of its own.
  S().userProperties[std::string(name)] = std::string(value);
  engine::JsonLine& line = S().lines.line();
  line.clear();
  line.beginObject();
  line.key("user_property");
  line.value(name);
  line.key("value");
  line.value(value);
  line.endObject();
  // Unlike an event, this line is not kept in memory: LoggedEvents parses each kept line as an
  // event, and ParseEvent would throw on one without "event" and "params".
  S().lines.write(false);
}

std::string CloudAnalytics::EventsFile() { return S().lines.file(); }

bool CloudAnalytics::CollectionEnabled() { return S().collectionEnabled; }

std::vector<LoggedEvent> CloudAnalytics::LoggedEvents() {
  std::vector<LoggedEvent> events;
  for (std::string_view line : S().lines.kept()) events.push_back(ParseEvent(line));
  return events;
}

std::optional<std::string> CloudAnalytics::UserProperty(std::string_view name) {
  auto it = S().userProperties.find(name);
  // No value means the property was never set, which differs from one set to an empty text.
  if (it == S().userProperties.end()) return std::nullopt;
  return it->second;
}

void CloudAnalytics::Reset() {
  AnalyticsState& s = S();
  // Collection goes back to off, so it has to be enabled again before further events are recorded.
  s.collectionEnabled = false;
  s.userProperties.clear();
  s.lines.reset();
}

}  // namespace sdk::cloud
