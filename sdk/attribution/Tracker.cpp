/*
 * Simulates an attribution SDK inside the process: events become JSON lines, and one
 * conversion-data callback is made up from a seed. The static Tracker methods share a single state
 * object and take no lock. Init has to succeed before Start does anything, while SendEvent works
 * at any time and records whether Start had happened. Start settles the callback's payload, then
 * hands it to a delayed engine call that reaches the receiver through Deliver. Reset raises a
 * generation number so that callbacks already scheduled find themselves out of date.
 */
#include "sdk/attribution/Tracker.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonLine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/OpenBelow.h"
#include "engine/platform/Application.h"
#include "engine/platform/StoredLines.h"
#include "engine/tween/Tweens.h"
#include "sdk/attribution/ConversionDataReceiver.h"

namespace sdk::attribution {

namespace {


struct TrackerState {
  TrackerSettings settings;
  std::string devKey;  // kept for the (simulated) upload only
  std::string appId;
  engine::Weak<engine::Component> receiver;
  bool initialized = false;
  bool started = false;
  uint64_t generation = 0;  // a pending callback from before a Reset is dropped
  // The file, and the events sent kept as the lines written for them.
  engine::StoredLines lines{"attribution", "attribution"};
};

TrackerState& S() {
  static TrackerState state;
  return state;
}

// An empty path means there is no persistent storage; callers must test for it.
std::filesystem::path StorageFolder() {
  const std::string& folder = engine::Application::persistentDataPath();
  return folder.empty() ? std::filesystem::path() : std::filesystem::path(folder) / "attribution";
}

// Reads back one line in the shape SendEvent writes. The ordered JSON type keeps the values in
// their written order; a malformed line or a missing key throws.
SentEvent ParseEvent(std::string_view text) {
  const nlohmann::ordered_json line = nlohmann::ordered_json::parse(text);
  SentEvent event{line.at("event").get<std::string>(), {}, line.at("started").get<bool>()};
  for (const auto& [key, value] : line.at("values").items()) event.values.emplace_back(key, value.get<std::string>());
  return event;
}

// The first Start on a device leaves a marker, so later runs are not first launches.
bool TakeFirstLaunch() {
  const std::filesystem::path folder = StorageFolder();
  // Without storage nothing can be remembered, so each process counts as a first launch.
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path marker = folder / "installed";
  // Made only where nothing is yet, and never through a link: a marker already there, or a link
  // in its place, means an earlier start.
  const int fd = engine::OpenBelow(engine::Application::persistentDataPath(), marker.string(),
                                   O_WRONLY | O_CREAT | O_EXCL);
  // Only an existing entry proves an earlier start. With any other failure no marker was made, so
  // the answer stays true.
  if (fd < 0) return errno != EEXIST;
  [[maybe_unused]] const ssize_t n = ::write(fd, "1\n", 2);  // only its presence is read
  ::close(fd);
  return true;
}

std::string ConversionData(uint64_t seed, bool firstLaunch) {
  static constexpr const char* kCampaigns[] = {"spring_sea", "shark_week", "deep_blue"};
  std::mt19937_64 draw(seed);  // the engine's output sequence is fixed by the standard
  const uint64_t pick = draw() % 4;
  // One case in four is organic. Picks 1 to 3 index the campaigns from zero, so pick 3 takes
  // kCampaigns[2], "deep_blue".
  nlohmann::ordered_json data;
  if (pick == 0) {
    data["status"] = "organic";
  } else {
    data["status"] = "non-organic";
    data["media_source"] = "house_ads";
    data["campaign"] = kCampaigns[pick - 1];
  }
  data["is_first_launch"] = firstLaunch ? "true" : "false";
  return data.dump();
}

void Deliver(uint64_t generation, bool fails, std::string payload) {
  TrackerState& s = S();
  if (generation != s.generation) return;
  // The receiver is looked up at delivery, so one given by a later Init gets the callback. A
  // destroyed receiver, or one without the interface, ends it quietly.
  auto* receiver = dynamic_cast<IConversionDataReceiver*>(s.receiver.get());
  if (!receiver) return;
  if (fails) {
    receiver->onConversionDataFail(payload);
  } else {
    receiver->onConversionDataSuccess(payload);
  }
}

}  // namespace

void Tracker::Configure(const TrackerSettings& settings) { S().settings = settings; }

bool Tracker::Init(std::string_view devKey, std::string_view appId, engine::Component* receiver) {
  TrackerState& s = S();
  // Receiver and application id are replaced even when the key is empty and Init returns false.
  s.receiver = receiver;
  s.appId = std::string(appId);
  if (devKey.empty()) {
    DebugLog("Init", "no developer key; events are kept on the device and not sent");
    s.initialized = false;
    return false;
  }
  s.devKey = std::string(devKey);
  s.initialized = true;
  return true;
}

void Tracker::Start() {
  TrackerState& s = S();
  if (!s.initialized) {
    DebugLog("Start", "the tracker is not initialised; call Init with a developer key first");
    return;
  }
  if (s.started) return;
  // Set before the engine check: a Start without an engine still counts as started, and a later
  // Start will not schedule the callback.
  s.started = true;
  const bool firstLaunch = TakeFirstLaunch();
  if (!engine::Engine::Exists()) return;  // no main loop to call back on
  const bool fails = s.settings.conversionFails;
  // Built now rather than at delivery, so a Configure during the delay changes neither the outcome
  // nor the data.
  std::string payload =
      fails ? std::string("conversion data unavailable") : ConversionData(s.settings.seed, firstLaunch);
  engine::Tweens::DelayedCall(s.settings.conversionDelay,
                              [generation = s.generation, fails, payload = std::move(payload)] {
                                Deliver(generation, fails, payload);
                              });
}

// Writes one object per event, for example {"event":"win","values":{"level":"3"},"started":false}.
// ParseEvent depends on these three keys and on the values being texts.
void Tracker::SendEvent(std::string_view name, std::span<const EventValue> values) {
  TrackerState& s = S();
  engine::JsonLine& line = s.lines.line();
  line.clear();
  line.beginObject();
  line.key("event");
  line.value(name);
  line.key("values");
  line.beginObject();
  line.members(
      values, [](const EventValue& v) -> std::string_view { return v.first; },
      [&](const EventValue& v) { line.value(v.second); });
  line.endObject();
  line.key("started");
  line.value(s.started);
  line.endObject();
  s.lines.write(true);
}

void Tracker::DebugLog(std::string_view label, std::string_view text) {
  engine::Log::Info(fmt::format("[attribution] {}: {}", label, text));
}

std::map<std::string, std::string> Tracker::ParseCallbackText(std::string_view text) {
  std::map<std::string, std::string> map;
  // With exceptions turned off, bad text yields a discarded value instead of a throw.
  nlohmann::json data = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (data.is_discarded() || !data.is_object()) return map;
  for (auto it = data.begin(); it != data.end(); ++it) {
    // Strings are taken without quotes; other values become their JSON text, so true gives "true"
    // and null gives "null".
    map[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
  }
  return map;
}

bool Tracker::IsInitialized() { return S().initialized; }
bool Tracker::IsStarted() { return S().started; }
std::string Tracker::AppId() { return S().appId; }
std::vector<SentEvent> Tracker::SentEvents() {
  std::vector<SentEvent> events;
  for (std::string_view line : S().lines.kept()) events.push_back(ParseEvent(line));
  return events;
}

std::string Tracker::EventsFile() { return S().lines.file(); }

void Tracker::Reset() {
  TrackerState& s = S();
  s.settings = TrackerSettings{};
  s.devKey.clear();
  s.appId.clear();
  s.receiver = {};
  s.initialized = false;
  s.started = false;
  // A callback scheduled under generation 0 now meets 1 in Deliver and is dropped, even if Init
  // and Start have run again.
  ++s.generation;
  s.lines.reset();
}

}  // namespace sdk::attribution
