/*
 * Runs the full-screen ad unit on top of the mediation SDK. While the component is enabled, SDK
 * events reach the private handlers, which pause or resume the game, report to analytics and
 * notify the unit's subscribers. Loading waits for the mediation service, and showing waits in a
 * coroutine until an ad is ready, the network is gone or time runs out. The pause state saved when
 * an ad opens is used again when it closes or fails to show.
 */
#include "kit/mediation/MediationInterstitial.h"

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

namespace {

// A service that is not registered counts as unavailable.
bool MediationAvailable() {
  const MediationService* service = Bootstrap::GetService<MediationService>();
  return service && service->ServiceStatus == ServiceStatus::Available;
}

}  // namespace

void MediationInterstitial::onEnable() {
  auto& sdk = Mediation::Interstitial();
  // The order is a contract with onDisable, which removes each subscription by its index; a new
  // event must be added at the same place in both. The handlers capture this directly, so they
  // must not outlive the component.
  sdkSubscriptions_ = {
      sdk.onAdReady.Add([this] { InterstitialAdReadyEvent(); }),
      sdk.onAdLoadFailed.Add([this](const ErrorInfo& e) { InterstitialAdLoadFailedEvent(e.description); }),
      sdk.onAdShowSucceeded.Add([this] { InterstitialAdShowSucceededEvent(); }),
      sdk.onAdShowFailed.Add([this](const ErrorInfo& e) { InterstitialAdShowFailedEvent(e.description, e.code); }),
      sdk.onAdClicked.Add([this] { InterstitialAdClickedEvent(); }),
      sdk.onAdOpened.Add([this] { InterstitialAdOpenedEvent(); }),
      sdk.onAdClosed.Add([this] { InterstitialAdClosedEvent(); }),
  };
}

void MediationInterstitial::onDisable() {
  // Without a full set from onEnable there is nothing to remove, which also makes a repeated call
  // harmless.
  if (sdkSubscriptions_.size() != 7) return;
  auto& sdk = Mediation::Interstitial();
  sdk.onAdReady.Remove(sdkSubscriptions_[0]);
  sdk.onAdLoadFailed.Remove(sdkSubscriptions_[1]);
  sdk.onAdShowSucceeded.Remove(sdkSubscriptions_[2]);
  sdk.onAdShowFailed.Remove(sdkSubscriptions_[3]);
  sdk.onAdClicked.Remove(sdkSubscriptions_[4]);
  sdk.onAdOpened.Remove(sdkSubscriptions_[5]);
  sdk.onAdClosed.Remove(sdkSubscriptions_[6]);
  sdkSubscriptions_.clear();
}

AdsContext* MediationInterstitial::Context() const { return Bootstrap::GetService<AdsContext>(); }

bool MediationInterstitial::IsInterstitialReady() const { return Mediation::IsInterstitialReady(); }

void MediationInterstitial::Log(std::string_view msg, LogType type) { MediationService::Log(msg, type); }

void MediationInterstitial::LoadInterstitial() {
  if (MediationAvailable()) {
    Mediation::LoadInterstitial();
  } else {
    startCoroutine(LazyLoadInterrestial(), "LazyLoadInterrestial");
  }
}

void MediationInterstitial::ShowInterstitial() {
  // Drops repeated requests while one is still waiting for an ad, so that one wait leads to one
  // show.
  if (Showing) return;
  Showing = true;
  startCoroutine(LazyShowInterrestial({}), "LazyShowInterrestial");
}

void MediationInterstitial::ShowInterstitial(std::string_view placementName) {
  // The name is copied because the coroutine runs on over later frames, when the caller's view may
  // no longer be valid.
  startCoroutine(LazyShowInterrestial(std::string(placementName)), "LazyShowInterrestial");
}

engine::Routine MediationInterstitial::LazyLoadInterrestial() {
  // Looked up once: a mediation service that never becomes available keeps the load waiting.
  engine::Weak<MediationService> service = Bootstrap::GetService<MediationService>();
  while (!(service && service->ServiceStatus == ServiceStatus::Available)) co_await engine::NextFrame{};
  Mediation::LoadInterstitial();
}

engine::Routine MediationInterstitial::LazyShowInterrestial(std::string placementName) {
  ReportAds(&IAdsAnalytics::LogEvent_FullAds_Request);
  const double start = engine::Time::preciseTime();
  const float limit = kShowTimeLimit;
  std::optional<std::string> error;
  // Asks for a load only if no ad is ready; the loop below then polls once a frame.
  if (!Mediation::IsInterstitialReady()) Mediation::LoadInterstitial();
  while (!Mediation::IsInterstitialReady()) {
    const engine::NetworkReachability reachability = engine::Reachability::Current();
    // Checked before the time limit, so a lost connection ends the wait at once.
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
  // Cleared when the wait ends, not when the ad closes, so the flag covers only the waiting phase.
  Showing = false;
  // Asked again because the loop can also end by a break, with no ad to show.
  if (Mediation::IsInterstitialReady()) {
    if (placementName.empty()) {
      Mediation::ShowInterstitial();
    } else {
      Mediation::ShowInterstitial(placementName);
    }
  } else if (error == "Timeout") {
    // A timeout is handled like a load failure from the SDK: one report, then the event with
    // "Timeout" as its text.
    ReportAds(&IAdsAnalytics::LogEvent_FullAds_RequestFailed);
    onInterstitialAdLoadFailedEvent.InvokeGuarded(error);
  }
}

void MediationInterstitial::InterstitialAdReadyEvent() {
  // InvokeGuarded and ReportAds stand apart, so the report does not depend on there being
  // subscribers.
  onInterstitialAdReadyEvent.InvokeGuarded();
  ReportAds(&IAdsAnalytics::LogEvent_FullAds_RequestSuccess);
}

void MediationInterstitial::InterstitialAdLoadFailedEvent(const std::string& description) {
  ReportAds(&IAdsAnalytics::LogEvent_FullAds_RequestFailed);
  onInterstitialAdLoadFailedEvent.InvokeGuarded(description);
}

void MediationInterstitial::InterstitialAdShowSucceededEvent() {
  onInterstitialAdShowSucceededEvent.InvokeGuarded();
  ReportAds(&IAdsAnalytics::LogEvent_FullAds_Show);
}

void MediationInterstitial::InterstitialAdShowFailedEvent(const std::string& description, int32_t code) {
  // Does nothing if no ad had opened, since paused is then still false.
  AdGamePause::Resume(gameTimeScale, soundPause, paused);
  // The error code separates having no ad to show from a show that failed for another reason.
  ReportAds(code == sdk::mediation::kErrorNoAdsToShow ? &IAdsAnalytics::LogEvent_FullAds_ShowNotReady
                                                     : &IAdsAnalytics::LogEvent_FullAds_ShowFailed);
  onInterstitialAdShowFailedEvent.InvokeGuarded(description);
}

void MediationInterstitial::InterstitialAdClickedEvent() { ReportAds(&IAdsAnalytics::LogEvent_FullAds_Click); }

void MediationInterstitial::InterstitialAdOpenedEvent() {
  // Saves the clock and sound state in the unit's fields, where the closed and show-failed
  // handlers find it.
  AdGamePause::Pause(gameTimeScale, soundPause, paused);
  ReportAds(&IAdsAnalytics::LogEvent_FullAds_ShowReady);
  Log("InterstitialAdOpenedEvent", LogType::Log);
}

void MediationInterstitial::InterstitialAdClosedEvent() {
  // Resumes first, so that subscribers to the close event run with the game's clock and sound
  // already restored.
  AdGamePause::Resume(gameTimeScale, soundPause, paused);
  ReportAds(&IAdsAnalytics::LogEvent_FullAds_Finish);
  onInterstitialAdClosedEvent.InvokeGuarded();
}

}  // namespace Quellio::Lumakit::Core
