#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"
#include "kit/core/LogType.h"
#include "kit/mediation/IVideoAds.h"
#include "sdk/mediation/MediationTypes.h"

namespace Quellio::Lumakit::Core {

/// The kit's rewarded-video ad unit: keeps the availability the SDK reports, shows a video on
/// request (waiting up to 5 s for one), pauses the game while it is open, reports each step to
/// the ads analytics and passes the reward and the failures on. It never asks the SDK to load.
class MediationRewardedVideo : public engine::Component, public IVideoAds {
 public:
  static constexpr float kShowTimeLimit = 5.0f;  // seconds of game time

  bool Showing = false;
  std::optional<std::string> DynamicUserId;  // held for callers, unused here
  bool rewardedVideoAvailability = false;    // what RewardedVideoAvailability() reads
  float gameTimeScale = 1.0f;
  bool soundPause = false;
  bool paused = false;

  void ShowRewardedVideo() override;
  void ShowRewardedVideo(std::string_view adPlacement) override;
  [[nodiscard]] bool RewardedVideoAvailability() const override { return rewardedVideoAvailability; }
  [[nodiscard]] AdsContext* Context() const override;
  [[nodiscard]] std::unique_ptr<AdPlacement> GetPlacement(std::string_view placementName) const override;
  [[nodiscard]] bool IsLoading() const override { return Showing; }
  static void Log(std::string_view msg, LogType type);

 protected:
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine LazyShowVideo(std::string placementName);

  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const sdk::mediation::Placement& placement);
  void RewardedVideoAdShowFailedEvent(const sdk::mediation::ErrorInfo& error);
  void RewardedVideoAdClickedEvent(const sdk::mediation::Placement& placement);

  std::vector<int> sdkSubscriptions_;
};

}  // namespace Quellio::Lumakit::Core
