/*
 * Passes ad requests to the kit's video, interstitial and banner units, looked up at each call,
 * and does without a unit that is not registered. start() subscribes to the video and interstitial
 * events; a show with continuations keeps in fields those that must wait, and the event handlers
 * run them when the unit reports back. canShowIS spaces out only the interstitials shown without
 * continuations, while interstitialFlowPending_ marks one whose caller is waiting.
 */
#include "game/ads/AdCtrl.h"

#include "engine/core/Log.h"
#include "game/shell/CoDelegator.h"
#include "game/data/SongCtrl.h"
#include "kit/core/AdsContext.h"
#include "kit/core/Bootstrap.h"
#include "kit/mediation/IBannerAds.h"
#include "kit/mediation/IInterstitialAds.h"
#include "kit/mediation/IVideoAds.h"

namespace {

namespace Core = Quellio::Lumakit::Core;

void Run(const AdCtrl::Callback& callback) {
  if (callback) callback();
}

}  // namespace

void AdCtrl::start() {
  // The listeners test a weak handle, because nothing here removes them and they may be called
  // after this component is gone. A unit not registered by now gets no listeners.
  engine::Weak<AdCtrl> self = this;
  if (Core::IVideoAds* video = Core::Bootstrap::GetService<Core::IVideoAds>()) {
    video->onVideoAdRewardedEvent.AddListener(
        [self](std::optional<std::string> placement, std::optional<std::string> reward, int32_t amount) {
          if (self) self->VideoAdRewardedEvent(placement, reward, amount);
        });
    video->onVideoAdsClosedEvent.AddListener([self] {
      if (self) self->VideoAdsClosedEvent();
    });
    video->onVideoAdShowFailedEvent.AddListener([self](std::optional<std::string> error) {
      if (self) self->VideoAdShowFailedEvent(error);
    });
  }
  if (Core::IInterstitialAds* interstitial = Core::Bootstrap::GetService<Core::IInterstitialAds>()) {
    interstitial->onInterstitialAdShowFailedEvent.AddListener([self](std::optional<std::string> error) {
      if (self) self->OnAdShowFailed(error);
    });
    interstitial->onInterstitialAdShowSucceededEvent.AddListener([self] {
      if (self) self->OnAdShowSuccessed();
    });
    interstitial->onInterstitialAdClosedEvent.AddListener([self] {
      if (self) self->OnAdClosed();
    });
  }
  canShowIS = true;
}

void AdCtrl::DescribeAd(const char* screen, std::string_view type) {
  auto* context = Core::Bootstrap::GetService<Core::AdsContext>();
  if (!context) return;
  // The song being played: the one the stored level picks.
  const SongCtrl* songs = SongCtrl::Instance();
  // With a negative index the context keeps the SongId and SongName it already had.
  if (const int index = songs->CurrentSongIndex(); index >= 0) {
    context->SongId = std::to_string(index);
    context->SongName = songs->_SongDTOs()[static_cast<size_t>(index)]->_name;
  }
  context->Screen = screen;
  context->Level = SongCtrl::Level();
  if (!type.empty()) context->Type = std::string(type);
}

void AdCtrl::ShowVideoAds(Callback success, Callback fail) {
  DescribeAd("ingame", Core::AdsContext::ADS_TYPE_CONTINUE);
  // Both are stored before the show, so an event raised from inside ShowRewardedVideo already
  // finds them.
  VideoAdsSuccess = std::move(success);
  VideoAdsError = std::move(fail);
  Core::IVideoAds* video = Core::Bootstrap::GetService<Core::IVideoAds>();
  if (video && video->RewardedVideoAvailability()) {
    video->ShowRewardedVideo();
  } else {
    Run(VideoAdsError);
  }
}

void AdCtrl::ShowVideoAds() {
  Core::IVideoAds* video = Core::Bootstrap::GetService<Core::IVideoAds>();
  if (video && video->RewardedVideoAvailability()) video->ShowRewardedVideo();
}

void AdCtrl::ShowInterstitial(Callback close, Callback error) {
  DescribeAd("ingame", {});
  InterClose = std::move(close);
  Core::IInterstitialAds* interstitial = Core::Bootstrap::GetService<Core::IInterstitialAds>();
  if (interstitial && interstitial->IsInterstitialReady()) {
    // Set before the call, so that a failure reported from inside ShowInterstitial still reaches
    // InterClose.
    interstitialFlowPending_ = true;
    interstitial->ShowInterstitial();
    return;
  }
  Run(error);
  LoadInterstitial();
}

void AdCtrl::ShowInterstitial() {
  Core::IInterstitialAds* interstitial = Core::Bootstrap::GetService<Core::IInterstitialAds>();
  if (!interstitial || !interstitial->IsInterstitialReady() || !canShowIS) return;
  // The spacing counts from the show, not from the ad's close: shown at 40 s of game time, the
  // gate opens again at about 55 s.
  canShowIS = false;
  interstitial->ShowInterstitial();
  CoDelegator::Coroutine(WaitForNewShowIS(this), "WaitForNewShowIS");
}

engine::Routine AdCtrl::WaitForNewShowIS(engine::Weak<AdCtrl> self) {
  // Scaled time: the wait stands still while an ad has the game paused.
  co_await engine::WaitSeconds{kInterstitialSpacing};
  if (self) self->canShowIS = true;
}

void AdCtrl::LoadInterstitial() {
  if (auto* interstitial = Core::Bootstrap::GetService<Core::IInterstitialAds>()) interstitial->LoadInterstitial();
}

void AdCtrl::LoadBannerAds() {
  if (auto* banner = Core::Bootstrap::GetService<Core::IBannerAds>()) banner->LoadBanner(Core::BannerPosition::BOTTOM);
}

void AdCtrl::ShowBanner() {
  if (auto* banner = Core::Bootstrap::GetService<Core::IBannerAds>()) banner->ShowBanner();
}

void AdCtrl::HideBanner() {
  if (auto* banner = Core::Bootstrap::GetService<Core::IBannerAds>()) banner->HideBanner();
}

void AdCtrl::VideoAdRewardedEvent(const std::optional<std::string>&, const std::optional<std::string>&, int32_t) {
  Run(VideoAdsSuccess);
}

// A close without a reward runs neither continuation: VideoAdsSuccess waits for the reward event
// and VideoAdsError for a failed show.
void AdCtrl::VideoAdsClosedEvent() {}

void AdCtrl::VideoAdShowFailedEvent(const std::optional<std::string>&) { Run(VideoAdsError); }

void AdCtrl::OnAdShowFailed(const std::optional<std::string>&) {
  // A ready ad that fails to show never closes: the flow that waits for InterClose (the
  // half-time break) would stand still, so the failure goes on as a close would.
  if (!interstitialFlowPending_) return;
  // Cleared before InterClose runs, because that callback may ask for another show, whose own flag
  // must stay set.
  interstitialFlowPending_ = false;
  Run(InterClose);
}

void AdCtrl::OnAdShowSuccessed() {}

void AdCtrl::OnAdClosed() {
  // A close runs InterClose whichever show opened the ad. Clearing the flag keeps a late failure
  // report from running it a second time.
  interstitialFlowPending_ = false;
  LoadInterstitial();
  Run(InterClose);
}
