#pragma once
// The kit's registry with its ad units and mediation service, the mediation stand-in on fixed
// settings (no draws decide anything unless a test asks), and an analytics backend that records.
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "kit/core/IAnalytics.h"
#include "kit/core/KitServices.h"
#include "kit/mediation/MediationBanner.h"
#include "kit/mediation/MediationInterstitial.h"
#include "kit/mediation/MediationRewardedVideo.h"
#include "kit/mediation/MediationService.h"
#include "kit/support/KitHarness.h"
#include "sdk/mediation/Mediation.h"
#include "support/AdSettings.h"

namespace kit_test {

/// An analytics backend that keeps the event names and their parameter keys.
class RecordingAnalytics : public engine::Object, public Core::IAnalytics {
 public:
  struct Event {
    std::string name;
    std::vector<std::string> keys;
  };
  static inline std::vector<Event> events;

  void LogEvent(std::string_view eventName) override { events.push_back({std::string(eventName), {}}); }
  void LogEvent(std::string_view eventName, const Core::AnalyticsParameters* param) override {
    Event e{std::string(eventName), {}};
    if (param) {
      for (const auto& [key, value] : *param) e.keys.push_back(key);
    }
    events.push_back(std::move(e));
  }

  [[nodiscard]] static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Event& e : events) names.push_back(e.name);
    return names;
  }
};

/// Settings where every load fills after a fixed latency and nothing fails.
inline sdk::mediation::SimulationSettings FixedSettings() { return test::FixedAdSettings(); }

inline constexpr std::string_view kMediationKey = "med-test-key-5ea0c77d";

class MediationHarness {
 public:
  explicit MediationHarness(const sdk::mediation::SimulationSettings& settings = FixedSettings(),
                            bool pauseGameSound = true, bool writeConfiguration = true) {
    RecordingAnalytics::events.clear();
    sdk::mediation::Mediation::Configure(settings);
    kit.WriteResource("ServiceConfigurations.json",
                      R"({"configs": [{"name": "QuellioCloud", "enable": false},)"
                      R"( {"name": "QuellioAttributions", "enable": false}]})");
    if (writeConfiguration) {
      kit.WriteResource("mediation.asset",
                        std::string(R"({"config": "MediationConfiguration", "appKeyAndroid": ")") +
                            std::string(kMediationKey) + R"(", "pauseGameSound": )" +
                            (pauseGameSound ? "true" : "false") + "}");
    }
    TableBootstrap::rows.assign(Core::KitServices().begin(), Core::KitServices().end());
    TableBootstrap::rows.push_back(Core::DeclareService<RecordingAnalytics>({}));
  }

  /// Creates the registry and runs its first frame (the start-ups).
  void Start() {
    kit.CreateRegistry<TableBootstrap>();
    kit.host().step();
  }

  template <class T>
  static T* Get() {
    return Core::Bootstrap::GetService<T>();
  }
  static Core::MediationInterstitial* Interstitial() { return Get<Core::MediationInterstitial>(); }
  static Core::MediationRewardedVideo* Rewarded() { return Get<Core::MediationRewardedVideo>(); }
  static Core::MediationBanner* Banner() { return Get<Core::MediationBanner>(); }

  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) { return kit.RunUntil(done, maxFrames); }

 private:
  // An ad still open when a test ends has the sound paused; the listener's flag belongs to the
  // process, so it is cleared once the run is over (members go in reverse order: after `kit`).
  struct ListenerReset {
    ~ListenerReset() {
      engine::AudioListener::pause = false;
      engine::Time::setTimeScale(1.0f);
    }
  } listenerReset_;

 public:
  KitHarness kit;
};

}  // namespace kit_test
