#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Fwd.h"

namespace sdk::attribution {

/// An event's values, in the order they were given.
using EventValue = std::pair<std::string, std::string>;
using EventValues = std::vector<EventValue>;

/// How the local attribution stand-in answers.
struct TrackerSettings {
  /// Decides the install's attribution (organic or from which campaign): the same seed, the
  /// same conversion data.
  uint64_t seed = 1;
  /// Unscaled seconds from Start to the conversion-data callback.
  float conversionDelay = 0.5f;
  /// Report a conversion-data failure instead of data.
  bool conversionFails = false;
};

/// An event as the stand-in keeps it.
struct SentEvent {
  std::string name;
  EventValues values;
  bool started = false;  // whether the tracker had been started when the event came
};

/// The attribution SDK: initialised with a developer key and the application's store
/// identifier, started, then sent events as text maps. The stand-in keeps the events in memory
/// and appends them as JSON lines to attribution/events.jsonl in the application's persistent
/// storage; the developer key stays in memory and is never written anywhere. After Start it
/// delivers the conversion data to the receiver on the main thread (a delayed call of the
/// engine). Main thread only.
class Tracker {
 public:
  static void Configure(const TrackerSettings& settings);

  /// `receiver` is a component implementing IConversionDataReceiver; the tracker holds it
  /// weakly. An empty developer key leaves the tracker uninitialised and returns false.
  static bool Init(std::string_view devKey, std::string_view appId, engine::Component* receiver);
  static void Start();
  static void SendEvent(std::string_view name, std::span<const EventValue> values);
  /// A line of the SDK's debug log.
  static void DebugLog(std::string_view label, std::string_view text);
  /// The callback text (a JSON object) as a map of texts; an unreadable text gives an empty map.
  [[nodiscard]] static std::map<std::string, std::string> ParseCallbackText(std::string_view text);

  // What the stand-in holds, for tests and tools.
  [[nodiscard]] static bool IsInitialized();
  [[nodiscard]] static bool IsStarted();
  [[nodiscard]] static std::string AppId();
  [[nodiscard]] static std::vector<SentEvent> SentEvents();
  [[nodiscard]] static std::string EventsFile();
  /// Forgets everything held in memory, settings included, as a new process would; the files stay.
  static void Reset();
};

}  // namespace sdk::attribution
