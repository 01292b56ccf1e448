#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::cloud {

/// One named event parameter: a text, a 64-bit integer or a double.
struct Parameter {
  using Value = std::variant<std::string, int64_t, double>;

  Parameter(std::string parameterName, std::string text)
      : name(std::move(parameterName)), value(std::move(text)) {}
  Parameter(std::string parameterName, int64_t number) : name(std::move(parameterName)), value(number) {}
  Parameter(std::string parameterName, double number) : name(std::move(parameterName)), value(number) {}

  std::string name;
  Value value;

  bool operator==(const Parameter&) const = default;
};

/// An event the stand-in accepted.
struct LoggedEvent {
  std::string name;
  std::vector<Parameter> parameters;
};

/// The cloud SDK's analytics calls. The stand-in keeps what it accepts in memory and appends it
/// as JSON lines to cloud-analytics/events.jsonl in the application's persistent storage (memory
/// only while no storage folder is set). Names follow the service's rules: 1 to 40 characters, ASCII
/// letters, digits and underscores, starting with a letter; a call that breaks them throws
/// std::invalid_argument, as the service refuses it. While collection is off, events are dropped.
/// Main thread only.
class CloudAnalytics {
 public:
  static constexpr size_t kMaxNameLength = 40;

  static void SetAnalyticsCollectionEnabled(bool enabled);
  static void LogEvent(std::string_view name, std::string_view parameterName,
                       std::string_view parameterValue);
  static void LogEvent(std::string_view name, std::span<const Parameter> parameters);
  static void SetUserProperty(std::string_view name, std::string_view value);

  /// The events file, or empty when nothing is written to disk.
  [[nodiscard]] static std::string EventsFile();

  // What the stand-in holds, for tests and tools.
  [[nodiscard]] static bool CollectionEnabled();
  [[nodiscard]] static std::vector<LoggedEvent> LoggedEvents();
  [[nodiscard]] static std::optional<std::string> UserProperty(std::string_view name);
  /// Forgets everything held in memory, as a new process would; the files stay.
  static void Reset();
};

}  // namespace sdk::cloud
