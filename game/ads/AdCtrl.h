#pragma once
#include <string_view>
#include <functional>
#include <optional>
#include <string>

#include "engine/tasks/Routine.h"
#include "game/shell/SingletonComponent.h"

/// The game's one contact with advertising: the screens ask it for a rewarded video (the
/// revive) or an interstitial (the half-time break) and hand it what to run when the ad ends or
/// cannot be shown. It finds the kit's ad units in the service registry on every call; loading,
/// retries, timeouts, the game's pause and analytics are the units' business.
class AdCtrl : public SingletonComponent<AdCtrl> {
 public:
  using Callback = std::function<void()>;

  static constexpr float kInterstitialSpacing = 15.0f;  // seconds of game time

  Callback VideoAdsSuccess;  // run when a rewarded video grants its reward
  Callback VideoAdsError;    // run when a rewarded video cannot be shown
  Callback InterClose;       // run when an interstitial closes
  bool canShowIS = false;    // gate of the parameterless interstitial show

  /// Stores both continuations; shows a video when one is available, else runs `fail` now.
  void ShowVideoAds(Callback success, Callback fail);
  /// Shows a video when one is available; the stored continuations stay.
  void ShowVideoAds();
  /// Stores `close`; shows the interstitial when it is ready, else runs `error` now and starts a
  /// load. Exactly one of the two runs for a show: a ready ad that then fails to show runs
  /// `close` too, so that the caller's flow goes on.
  void ShowInterstitial(Callback close, Callback error);
  /// Shows the interstitial when it is ready and the last such show is 15 s of game time ago.
  void ShowInterstitial();
  void LoadInterstitial();
  /// Loads the banner at the bottom of the screen.
  void LoadBannerAds();
  void ShowBanner();
  void HideBanner();

  // Handlers of the kit's notifications, registered on the first frame.
  void VideoAdRewardedEvent(const std::optional<std::string>& placement, const std::optional<std::string>& reward,
                            int32_t amount);
  void VideoAdsClosedEvent();
  void VideoAdShowFailedEvent(const std::optional<std::string>& error);
  void OnAdShowFailed(const std::optional<std::string>& error);
  void OnAdShowSuccessed();
  void OnAdClosed();

 protected:
  void start() override;

 private:
  /// What the analytics say about the next ad: the song being played, the screen, the level.
  void DescribeAd(const char* screen, std::string_view type);
  static engine::Routine WaitForNewShowIS(engine::Weak<AdCtrl> self);

  // A show asked with continuations is on its way: its close, or its failure, runs InterClose.
  bool interstitialFlowPending_ = false;
};
