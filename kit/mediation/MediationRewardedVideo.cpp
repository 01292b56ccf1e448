/*
 * Shows rewarded videos through the mediation SDK and turns the SDK's callbacks into analytics
 * reports, kit events, and a paused or resumed game. A show request starts a coroutine that waits
 * on the availability flag, which the SDK's availability callback keeps up to date, and then asks
 * the SDK itself before showing. From there the callbacks take over: opening pauses, while closing
 * or a failed show resumes. Both sides share the saved time scale, sound state and paused flag.
 * The callbacks are connected from start() until onDestroy().
 */
#include "kit/mediation/MediationRewardedVideo.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "kit/core/AdsContext.h"
#include "kit/core/Bootstrap.h"
#include "kit/mediation/AdGamePause.h"
#include "kit/mediation/AdsReport.h"
#include "kit/mediation/MediationService.h"
#include "sdk/mediation/Mediation.h"

namespace Quellio::Lumakit::Core {

using sdk::mediation::ErrorInfo;
using sdk::mediation::Mediation;
using sdk::mediation::Placement;

void MediationRewardedVideo::start() {
  Mediation::ShouldTrackNetworkState(true);
  auto& sdk = Mediation::RewardedVideo();
  // The position of each id matters, because onDestroy() hands it back by index to the event that
  // issued it: id 2, for example, belongs to onAvailabilityChanged. A new subscription needs a
  // matching removal there. The lambdas hold a bare pointer to this component, so they must not
  // outlive it.
  sdkSubscriptions_ = {
      sdk.onAdOpened.Add([this] { RewardedVideoAdOpenedEvent(); }),
      sdk.onAdClosed.Add([this] { RewardedVideoAdClosedEvent(); }),
      sdk.onAvailabilityChanged.Add([this](bool available) { RewardedVideoAvailabilityChangedEvent(available); }),
      sdk.onAdStarted.Add([this] { RewardedVideoAdStartedEvent(); }),
      sdk.onAdEnded.Add([this] { RewardedVideoAdEndedEvent(); }),
      sdk.onAdRewarded.Add([this](const Placement& p) { RewardedVideoAdRewardedEvent(p); }),
      sdk.onAdShowFailed.Add([this](const ErrorInfo& e) { RewardedVideoAdShowFailedEvent(e); }),
      sdk.onAdClicked.Add([this](const Placement& p) { RewardedVideoAdClickedEvent(p); }),
  };
}

void MediationRewardedVideo::onDestroy() {
  // An empty list means start() never ran or the ids were already removed. The 8 must follow the
  // list in start(): with a ninth entry and this number unchanged, nothing would be removed.
  if (sdkSubscriptions_.size() != 8) return;
  auto& sdk = Mediation::RewardedVideo();
  sdk.onAdOpened.Remove(sdkSubscriptions_[0]);
  sdk.onAdClosed.Remove(sdkSubscriptions_[1]);
  sdk.onAvailabilityChanged.Remove(sdkSubscriptions_[2]);
  sdk.onAdStarted.Remove(sdkSubscriptions_[3]);
  sdk.onAdEnded.Remove(sdkSubscriptions_[4]);
  sdk.onAdRewarded.Remove(sdkSubscriptions_[5]);
  sdk.onAdShowFailed.Remove(sdkSubscriptions_[6]);
  sdk.onAdClicked.Remove(sdkSubscriptions_[7]);
  sdkSubscriptions_.clear();
}

AdsContext* MediationRewardedVideo::Context() const { return Bootstrap::GetService<AdsContext>(); }

void MediationRewardedVideo::Log(std::string_view msg, LogType type) { MediationService::Log(msg, type); }

std::unique_ptr<AdPlacement> MediationRewardedVideo::GetPlacement(std::string_view placementName) const {
  // An unknown placement gives a null pointer, so callers must test the result. Otherwise they own
  // a fresh copy that is independent of the SDK's data.
  const std::optional<Placement> info = Mediation::GetPlacementInfo(placementName);
  if (!info) return nullptr;
  auto placement = std::make_unique<AdPlacement>();
  placement->PlacementName = info->placementName;
  placement->RewardName = info->rewardName;
  placement->RewardAmount = info->rewardAmount;
  return placement;
}

// An empty name stands for no particular placement and makes LazyShowVideo pick the SDK call
// without a name.
void MediationRewardedVideo::ShowRewardedVideo() { ShowRewardedVideo(std::string_view()); }

void MediationRewardedVideo::ShowRewardedVideo(std::string_view adPlacement) {
  // A second request during the wait is dropped without an event. The flag covers the wait only,
  // not the time the ad is open, so IsLoading() turns false before the video appears.
  if (Showing) return;
  Showing = true;
  // The name is copied into a string because the coroutine can run on over later frames, when the
  // caller's view may no longer be valid.
  startCoroutine(LazyShowVideo(std::string(adPlacement)), "LazyShowVideo");
}

engine::Routine MediationRewardedVideo::LazyShowVideo(std::string placementName) {
  const double start = engine::Time::preciseTime();
  const float limit = kShowTimeLimit;
  std::optional<std::string> error;
  // The flag is tested first, so an available video costs no wait. Being offline ends the wait at
  // once with the reachability's name as the error. Otherwise a request made at 12.0 gives up on
  // the first frame past 17.0.
  while (!rewardedVideoAvailability) {
    const engine::NetworkReachability reachability = engine::Reachability::Current();
    if (reachability == engine::NetworkReachability::NotReachable) {
      error = engine::NetworkReachabilityName(reachability);
      break;
    }
    if (engine::Time::preciseTime() - start > limit) {
      error = "Timeout";
      break;
    }
    co_await engine::NextFrame{};
  }
  // Cleared before the outcome is announced, so a failure subscriber that asks for another video
  // is not turned away by the check in ShowRewardedVideo.
  Showing = false;
  // The SDK has the last word however the loop ended: a video can still be shown after a timeout.
  // If the flag was set but the SDK has none, the failure goes out with an empty error.
  if (Mediation::IsRewardedVideoAvailable()) {
    ReportAds(&IAdsAnalytics::LogEvent_VideoAds_ShowReady);
    // A named placement is honoured; no caller of this game passes one.
    if (placementName.empty()) {
      Mediation::ShowRewardedVideo();
    } else {
      Mediation::ShowRewardedVideo(placementName);
    }
  } else {
    ReportAds(&IAdsAnalytics::LogEvent_VideoAds_ShowNotReady);
    onVideoAdShowFailedEvent.Invoke(error);  // unguarded: a subscriber's exception ends this task
  }
}

void MediationRewardedVideo::RewardedVideoAdOpenedEvent() {
  ReportAds(&IAdsAnalytics::LogEvent_VideoAds_Show);
  // Subscribers are told before the pause is applied, and on closing before the game is resumed.
  onVideoAdsOpenedEvent.InvokeGuarded();
  AdGamePause::Pause(gameTimeScale, soundPause, paused);
}

void MediationRewardedVideo::RewardedVideoAdClosedEvent() {
  onVideoAdsClosedEvent.InvokeGuarded();
  AdGamePause::Resume(gameTimeScale, soundPause, paused);
}

void MediationRewardedVideo::RewardedVideoAvailabilityChangedEvent(bool available) {
  rewardedVideoAvailability = available;
  Log(available ? "MediationRewardedVideo: RewardedVideoAvailabilityChangedEvent: True"
                : "MediationRewardedVideo: RewardedVideoAvailabilityChangedEvent: False",
      LogType::Log);
}

void MediationRewardedVideo::RewardedVideoAdStartedEvent() {
  Log("MediationRewardedVideo: RewardedVideoAdStartedEvent", LogType::Log);
}

void MediationRewardedVideo::RewardedVideoAdEndedEvent() { ReportAds(&IAdsAnalytics::LogEvent_VideoAds_Finish); }

void MediationRewardedVideo::RewardedVideoAdRewardedEvent(const Placement& placement) {
  Log("MediationRewardedVideo: RewardedVideoAdRewardedEvent", LogType::Log);
  onVideoAdRewardedEvent.InvokeGuarded(placement.placementName, placement.rewardName, placement.rewardAmount);
}

void MediationRewardedVideo::RewardedVideoAdShowFailedEvent(const ErrorInfo& error) {
  // The failure event is invoked unguarded, so an exception from a subscriber has to stop here or
  // the resume below would be skipped. If the report itself throws, the subscribers are not
  // called.
  try {
    ReportAds(&IAdsAnalytics::LogEvent_VideoAds_ShowFailed);
    onVideoAdShowFailedEvent.Invoke(error.description);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Ads Analytics error: ") + e.what());
  } catch (...) {
    engine::Log::Error("Ads Analytics error: unknown exception");
  }
  // A show can fail before the ad has opened; the check then leaves the time scale and sound alone
  // instead of applying values that were never saved.
  if (paused) AdGamePause::Resume(gameTimeScale, soundPause, paused);
}

void MediationRewardedVideo::RewardedVideoAdClickedEvent(const Placement&) {
  ReportAds(&IAdsAnalytics::LogEvent_VideoAds_Click);
}

}  // namespace Quellio::Lumakit::Core
