#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"
#include "kit/core/LogType.h"
#include "kit/mediation/IInterstitialAds.h"

namespace Quellio::Lumakit::Core {

/// The kit's interstitial ad unit: loads on request once the mediation service is available,
/// waits up to 10 s for an ad when asked to show one that is not ready, pauses the game while an
/// ad is open, reports each step to the ads analytics and passes the outcomes on.
class MediationInterstitial : public engine::Component, public IInterstitialAds {
 public:
  static constexpr float kShowTimeLimit = 10.0f;  // seconds of game time

  GuardedEvent<> onInterstitialAdClickedEvent;  // settable, never raised
  bool Showing = false;
  GuardedEvent<> onInterstitialAdOpenedEvent;  // settable, never raised
  float gameTimeScale = 1.0f;
  bool soundPause = false;
  bool paused = false;

  void LoadInterstitial() override;
  void ShowInterstitial() override;
  void ShowInterstitial(std::string_view placementName) override;
  [[nodiscard]] AdsContext* Context() const override;
  [[nodiscard]] bool IsInterstitialReady() const override;
  [[nodiscard]] bool IsLoading() const override { return Showing; }
  static void Log(std::string_view msg, LogType type);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  engine::Routine LazyLoadInterrestial();
  engine::Routine LazyShowInterrestial(std::string placementName);

  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const std::string& description);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const std::string& description, int32_t code);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();

  std::vector<int> sdkSubscriptions_;
};

}  // namespace Quellio::Lumakit::Core
