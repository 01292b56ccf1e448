/*
 * Connects the banner interface to the mediation SDK. start subscribes to the SDK's banner events,
 * which log and keep isLoading current. LoadBanner loads at once when the mediation service is
 * available and otherwise starts a coroutine that waits for it; both ways end in Load.
 */
#include "kit/mediation/MediationBanner.h"

#include <fmt/format.h>

#include "kit/core/Bootstrap.h"
#include "kit/mediation/AdsReport.h"
#include "kit/mediation/MediationService.h"
#include "sdk/mediation/Mediation.h"

namespace Quellio::Lumakit::Core {

using sdk::mediation::ErrorInfo;
using sdk::mediation::Mediation;

void MediationBanner::start() {
  // Never removed: the unit lives as long as the registry, for the whole run.
  auto& sdk = Mediation::Banner();
  // The handlers stay subscribed for good, so they hold a weak reference and do nothing once the
  // component is gone.
  engine::Weak<MediationBanner> self = this;
  sdk.onAdLoaded.Add([self] {
    if (!self) return;
    self->isLoading = false;
    Log("BannerAdLoadedEvent", LogType::Log);
  });
  sdk.onAdLoadFailed.Add([self](const ErrorInfo& error) {
    if (!self) return;
    self->isLoading = false;
    Log("BannerAdLoadFailedEvent " + error.description, LogType::Log);
  });
  sdk.onAdClicked.Add([self] {
    if (!self) return;
    Log("BannerAdClickedEvent", LogType::Log);
    ReportAds(&IAdsAnalytics::LogEvent_Banner_Click);
  });
  sdk.onAdScreenPresented.Add([self] {
    if (!self) return;
    Log("BannerAdScreenPresentedEvent", LogType::Log);
    self->isLoading = false;
  });
  sdk.onAdScreenDismissed.Add([self] {
    if (!self) return;
    self->isLoading = false;
    Log("BannerAdScreenDismissedEvent", LogType::Log);
  });
  sdk.onAdLeftApplication.Add([self] {
    if (!self) return;
    Log("BannerAdLeftApplicationEvent", LogType::Log);
  });
}

void MediationBanner::Log(std::string_view msg, LogType type) { MediationService::Log(msg, type); }

void MediationBanner::LoadBanner(BannerPosition) {
  const MediationService* service = Bootstrap::GetService<MediationService>();
  if (service && service->ServiceStatus == ServiceStatus::Available) {
    Load();
  } else {
    // The service may still be starting, so the request is kept and checked again each frame.
    startCoroutine(LazyLoadBanner(), "LazyLoadBanner");
  }
}

engine::Routine MediationBanner::LazyLoadBanner() {
  // Held weakly because the wait spans frames, during which the service could go away.
  engine::Weak<MediationService> service = Bootstrap::GetService<MediationService>();
  while (!(service && service->ServiceStatus == ServiceStatus::Available)) co_await engine::NextFrame{};
  Load();
}

void MediationBanner::Load() {
  const BannerPosition position = BannerPosition::BOTTOM;
  Log(fmt::format("LoadBanner {0}", BannerPositionName(position)), LogType::Log);
  // Set before the SDK call, so that a load event raised during it would have the last word.
  isLoading = true;
  Mediation::LoadBanner(sdk::mediation::BannerSize::Smart, static_cast<int32_t>(position));
}

void MediationBanner::ShowBanner() {
  // Counts the request to show, whether or not a banner is loaded.
  ReportAds(&IAdsAnalytics::LogEvent_Banner_Show);
  Mediation::DisplayBanner();
}

void MediationBanner::HideBanner() { Mediation::HideBanner(); }

}  // namespace Quellio::Lumakit::Core
