#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/mediation/MediationTypes.h"
#include "sdk/mediation/SimulationSettings.h"

namespace sdk::mediation {

/// What kind of full-screen ad is on screen.
enum class AdKind { Interstitial, RewardedVideo };

/// The full-screen ad the stand-in is "playing".
struct ShowingAd {
  AdKind kind = AdKind::Interstitial;
  std::string_view placementName;  // the SDK's own copy, valid while the ad is on screen
  double openedAt = 0;  // unscaled seconds
  float length = 0;     // unscaled seconds
};

/// The ad-mediation SDK as the kit sees it: initialisation, consent, integration check, adapter
/// debugging, interstitials that load on request, rewarded videos that load by themselves and
/// report their availability, and banners. Everything it reports arrives on the main thread
/// from a poll once a frame (never inside the call that caused it), on the game clock: latencies
/// are frames, draws come from one engine::Random stream per ad unit, so a seeded headless run
/// repeats exactly and the ads never shift the world's draws.
/// A full-screen ad shows the AdOverlay and holds the screen for its length of unscaled time.
/// Main thread only; an engine must exist.
class Mediation {
 public:
  // ---- notifications
  struct InterstitialEvents {
    SdkEvent<> onAdReady;
    SdkEvent<ErrorInfo> onAdLoadFailed;
    SdkEvent<> onAdOpened;
    SdkEvent<> onAdShowSucceeded;
    SdkEvent<ErrorInfo> onAdShowFailed;
    SdkEvent<> onAdClicked;
    SdkEvent<> onAdClosed;
  };
  struct RewardedVideoEvents {
    SdkEvent<> onAdOpened;
    SdkEvent<> onAdClosed;
    SdkEvent<bool> onAvailabilityChanged;
    SdkEvent<> onAdStarted;
    SdkEvent<> onAdEnded;
    SdkEvent<Placement> onAdRewarded;
    SdkEvent<ErrorInfo> onAdShowFailed;
    SdkEvent<Placement> onAdClicked;
  };
  struct BannerEvents {
    SdkEvent<> onAdLoaded;
    SdkEvent<ErrorInfo> onAdLoadFailed;
    SdkEvent<> onAdClicked;
    SdkEvent<> onAdScreenPresented;
    SdkEvent<> onAdScreenDismissed;
    SdkEvent<> onAdLeftApplication;
  };
  static InterstitialEvents& Interstitial();
  static RewardedVideoEvents& RewardedVideo();
  static BannerEvents& Banner();

  // ---- set-up
  static void SetConsent(bool consent);
  static void SetAdaptersDebug(bool enabled);
  /// Starts the SDK with the application's key and the ad units to serve. The key is kept for the
  /// servers only: it is never written anywhere. Reads the simulation settings unless Configure set them.
  /// An empty key is refused: the SDK stays uninitialised and the call returns false.
  static bool Init(std::string_view appKey, const std::vector<std::string>& adUnits);
  static void ValidateIntegration();
  static void OnApplicationPause(bool paused);
  static void ShouldTrackNetworkState(bool track);

  // ---- interstitial
  [[nodiscard]] static bool IsInterstitialReady();
  static void LoadInterstitial();
  static void ShowInterstitial();
  static void ShowInterstitial(std::string_view placementName);

  // ---- rewarded video
  [[nodiscard]] static bool IsRewardedVideoAvailable();
  static void ShowRewardedVideo();
  static void ShowRewardedVideo(std::string_view placementName);
  [[nodiscard]] static std::optional<Placement> GetPlacementInfo(std::string_view placementName);

  // ---- banner
  static void LoadBanner(BannerSize size, int32_t position);
  static void DisplayBanner();
  static void HideBanner();

  // ---- the viewer's side: what a player (or the autoplay bot) does with the ad on screen
  /// The full-screen ad on screen, if any.
  [[nodiscard]] static const std::optional<ShowingAd>& CurrentAd();
  /// Watches the ad on screen to its end now (a rewarded video grants its reward).
  static bool Complete();
  /// Closes the ad on screen early (a rewarded video grants nothing).
  static bool Close();
  /// Clicks the ad on screen, or the banner when no full-screen ad is shown.
  static bool Click();

  // ---- the stand-in's own state, for tests and tools
  /// Replaces the simulation settings (also for a later Init) until Reset.
  static void Configure(const SimulationSettings& settings);
  [[nodiscard]] static const SimulationSettings& Settings();
  struct State {
    bool initialized = false;
    bool consent = false;
    bool adaptersDebug = false;
    bool integrationValidated = false;
    bool applicationPaused = false;
    bool trackNetworkState = false;
    std::vector<std::string> adUnits;
    bool bannerLoaded = false;
    bool bannerVisible = false;
    int32_t bannerPosition = 0;
    BannerSize bannerSize = BannerSize::Banner;
    std::vector<std::string_view> calls;  // the SDK calls in order, by name (no arguments)
  };
  [[nodiscard]] static const State& Inspect();
  /// Whether the key handed over at Init equals `key` (the key itself is not exposed).
  [[nodiscard]] static bool HasAppKey(std::string_view key);
  /// Delivers what is due now; the stand-in's dispatcher component calls it once a frame.
  static void Poll();
  /// The dispatcher's object went (the scene or the engine that held it is gone): what was on its
  /// way is dropped, loads in flight are forgotten, the ad on screen ends without notifications.
  static void DispatcherDestroyed();
  /// Forgets everything, handlers included, as a new process would.
  static void Reset();
};

}  // namespace sdk::mediation
