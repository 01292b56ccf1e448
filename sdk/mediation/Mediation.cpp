#include "sdk/mediation/Mediation.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "sdk/mediation/MediationDispatcher.h"

namespace sdk::mediation {

namespace {

constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewarded = "rewardedvideo";
constexpr const char* kBanner = "banner";

enum class LoadState { Empty, Loading, Ready };

/// A notification (or internal step, without unit) waiting for its frame.
struct Pending {
  int dueFrame;
  uint64_t sequence;
  const char* unit;  // null: an internal step, not written to the events file
  const char* event;
  std::function<void()> deliver;
};

struct SdkState {
  Mediation::State visible;
  Mediation::InterstitialEvents interstitialEvents;
  Mediation::RewardedVideoEvents rewardedEvents;
  Mediation::BannerEvents bannerEvents;
  SimulationSettings settings;
  bool configured = false;
  std::string appKey;
  int initDoneFrame = 0;
  LoadState interstitial = LoadState::Empty;
  bool rewardedLoading = false;
  bool rewardedAvailable = false;
  bool fullScreenBusy = false;  // from an accepted show until its close (or show failure)
  std::optional<ShowingAd> current;
  // The placement of the full-screen ad being opened or shown: the ad on screen points into it, and
  // the notifications after its end still read it (the next ad cannot open before its close).
  std::string shownPlacement;
  std::vector<Pending> pending;
  uint64_t nextSequence = 0;
  engine::Weak<MediationDispatcher> dispatcher;
};

SdkState& S() {
  static SdkState state;
  return state;
}

void EnsureDispatcher() {
  SdkState& s = S();
  if (s.dispatcher) return;
  assert(engine::Engine::Exists() && "the mediation stand-in delivers on the engine's main thread: create the engine first");
  engine::GameObject* host = engine::Engine::Get().scene().createGameObject("MediationDispatcher");
  engine::KeepOnSceneLoad(host);
  s.dispatcher = host->addComponent<MediationDispatcher>();
}

/// Queues `deliver` for `frames` frames from now; at least the next frame unless `frames` is 0
/// inside a poll (an ad end the poll itself found).
void Schedule(int frames, const char* unit, const char* event, std::function<void()> deliver) {
  SdkState& s = S();
  EnsureDispatcher();
  Pending p{engine::Time::frameCount() + std::max(0, frames), s.nextSequence++, unit, event, std::move(deliver)};
  auto at = std::upper_bound(s.pending.begin(), s.pending.end(), p.dueFrame,
                             [](int due, const Pending& q) { return due < q.dueFrame; });
  s.pending.insert(at, std::move(p));
}

void Later(int frames, const char* unit, const char* event, std::function<void()> deliver) {
  Schedule(std::max(1, frames), unit, event, std::move(deliver));
}

void Record(std::string_view call) { S().visible.calls.push_back(call); }

// Each ad unit draws from a stream of its own, apart from the world's: the game plays the same
// match whatever the fill rates, and one unit's retries leave the others' draws where they were.
engine::RandomStream& Draws(const char* unit) { return engine::Random::Stream(unit); }

/// Frames until a load requested now is served: the rest of the initialisation plus a draw.
int LoadLatency(engine::RandomStream& draws, const FrameRange& range) {
  const int waitForInit = std::max(0, S().initDoneFrame - engine::Time::frameCount());
  return waitForInit + draws.Range(range.min, range.max + 1);
}

/// One draw per decision whatever the rate, so that changing a rate leaves the stream in step.
bool Draw(engine::RandomStream& draws, float rate) {
  const float draw = draws.value();
  return rate >= 1.0f || draw < rate;
}

ErrorInfo NotInitialized() { return {"Mediation is not initialised", kErrorNotInitialized}; }

/// Loads go to the ad servers: offline, every one fails with a network error, as a real SDK's
/// would. Asked when the load starts; an ad already loaded still shows (it is on the device).
bool Offline() { return engine::Reachability::Current() == engine::NetworkReachability::NotReachable; }
ErrorInfo NoConnection() { return {"No internet connection", kErrorNoConnection}; }

const Placement& DefaultPlacement() {
  static const Placement fallback{"DefaultRewardedVideo", "", 0};
  const auto& placements = S().settings.placements;
  return placements.empty() ? fallback : placements.front();
}

const Placement* FindPlacement(std::string_view placementName) {
  for (const Placement& p : S().settings.placements) {
    if (p.placementName == placementName) return &p;
  }
  return nullptr;
}

/// The settings' entry for the rewarded video shown last, or the default one.
const Placement& ShownPlacement() {
  const Placement* found = FindPlacement(S().shownPlacement);
  return found ? *found : DefaultPlacement();
}

/// Takes the placement of the ad about to open into the SDK's own storage, in place.
void SetShownPlacement(std::string_view placementName) { S().shownPlacement.assign(placementName); }

void LoadRewarded() {
  SdkState& s = S();
  if (!s.visible.initialized || s.rewardedLoading || s.rewardedAvailable) return;
  s.rewardedLoading = true;
  const int latency = LoadLatency(Draws(kRewarded), s.settings.rewardedLoadFrames);
  const bool fills = Draw(Draws(kRewarded), s.settings.rewardedFillRate);  // drawn offline too: the stream stays in step
  if (fills && !Offline()) {
    Later(latency, kRewarded, "availability_changed", [] {
      S().rewardedLoading = false;
      S().rewardedAvailable = true;
      S().rewardedEvents.onAvailabilityChanged.Raise(true);
    });
  } else {
    Later(latency + s.settings.rewardedRetryFrames, nullptr, "retry", [] {
      S().rewardedLoading = false;
      LoadRewarded();
    });
  }
}

/// Ends the ad on screen: watched to the end (`completed`) or closed early.
void FinishAd(bool completed, int frames) {
  SdkState& s = S();
  if (!s.current) return;
  const ShowingAd ad = *s.current;
  s.current.reset();
  if (ad.kind == AdKind::Interstitial) {
    Schedule(frames, kInterstitial, "closed", [] {
      S().fullScreenBusy = false;
      S().interstitialEvents.onAdClosed.Raise();
    });
    return;
  }
  if (completed) {
    Schedule(frames, kRewarded, "ended", [] { S().rewardedEvents.onAdEnded.Raise(); });
    Schedule(frames, kRewarded, "rewarded", [] { S().rewardedEvents.onAdRewarded.Raise(ShownPlacement()); });
  }
  Schedule(frames, kRewarded, "closed", [] {
    S().fullScreenBusy = false;
    S().rewardedEvents.onAdClosed.Raise();
    LoadRewarded();
  });
}

void Deliver(Pending& p) {
  if (p.unit && engine::EventLog::enabled()) {
    engine::EventLog::Write("ad", {{"unit", p.unit}, {"event", p.event}});
  }
  p.deliver();
}

}  // namespace

Mediation::InterstitialEvents& Mediation::Interstitial() { return S().interstitialEvents; }
Mediation::RewardedVideoEvents& Mediation::RewardedVideo() { return S().rewardedEvents; }
Mediation::BannerEvents& Mediation::Banner() { return S().bannerEvents; }

void Mediation::SetConsent(bool consent) {
  Record("SetConsent");
  S().visible.consent = consent;
}

void Mediation::SetAdaptersDebug(bool enabled) {
  Record("SetAdaptersDebug");
  S().visible.adaptersDebug = enabled;
}

bool Mediation::Init(std::string_view appKey, const std::vector<std::string>& adUnits) {
  Record("Init");
  SdkState& s = S();
  if (appKey.empty()) return false;  // a real SDK answers an invalid key the same way
  if (!s.configured) s.settings = SimulationSettings::LoadFromResources();
  s.appKey = std::string(appKey);
  s.visible.adUnits = adUnits;
  s.visible.initialized = true;
  // Room made now so that the calls and ads of a match do not allocate.
  s.visible.calls.reserve(256);
  s.shownPlacement.reserve(64);
  s.initDoneFrame = engine::Time::frameCount() + s.settings.initFrames;
  EnsureDispatcher();
  // The units' draw streams are made now rather than at their first load, which may come in play.
  for (const char* unit : {kInterstitial, kRewarded, kBanner}) (void)Draws(unit);
  if (std::find(adUnits.begin(), adUnits.end(), kRewarded) != adUnits.end()) LoadRewarded();
  return true;
}

void Mediation::ValidateIntegration() {
  Record("ValidateIntegration");
  S().visible.integrationValidated = true;
}

void Mediation::OnApplicationPause(bool paused) {
  Record("OnApplicationPause");
  S().visible.applicationPaused = paused;
}

void Mediation::ShouldTrackNetworkState(bool track) {
  Record("ShouldTrackNetworkState");
  S().visible.trackNetworkState = track;
}

bool Mediation::IsInterstitialReady() { return S().interstitial == LoadState::Ready; }

void Mediation::LoadInterstitial() {
  Record("LoadInterstitial");
  SdkState& s = S();
  if (!s.visible.initialized) {
    Later(1, kInterstitial, "load_failed", [] { S().interstitialEvents.onAdLoadFailed.Raise(NotInitialized()); });
    return;
  }
  if (s.interstitial != LoadState::Empty) return;  // one load at a time; a ready ad stays
  s.interstitial = LoadState::Loading;
  const int latency = LoadLatency(Draws(kInterstitial), s.settings.interstitialLoadFrames);
  const bool fills = Draw(Draws(kInterstitial), s.settings.interstitialFillRate);
  if (fills && !Offline()) {
    Later(latency, kInterstitial, "ready", [] {
      S().interstitial = LoadState::Ready;
      S().interstitialEvents.onAdReady.Raise();
    });
  } else {
    const ErrorInfo error = fills ? NoConnection() : ErrorInfo{"No fill", kErrorNoFill};
    Later(latency, kInterstitial, "load_failed", [error] {
      S().interstitial = LoadState::Empty;
      S().interstitialEvents.onAdLoadFailed.Raise(error);
    });
  }
}

void Mediation::ShowInterstitial() { ShowInterstitial(std::string_view()); }

void Mediation::ShowInterstitial(std::string_view placementName) {
  Record("ShowInterstitial");
  SdkState& s = S();
  auto fail = [](ErrorInfo error) {
    Later(1, kInterstitial, "show_failed", [error] { S().interstitialEvents.onAdShowFailed.Raise(error); });
  };
  if (s.fullScreenBusy) return fail({"An ad is already showing", kErrorAdAlreadyShowing});
  if (s.interstitial != LoadState::Ready) return fail({"No ads to show", kErrorNoAdsToShow});
  s.interstitial = LoadState::Empty;  // a shown ad is used up
  s.fullScreenBusy = true;
  const bool fails = !Draw(Draws(kInterstitial), 1.0f - s.settings.interstitialShowFailRate);
  if (fails) {
    Later(s.settings.openFrames, kInterstitial, "show_failed", [] {
      S().fullScreenBusy = false;
      S().interstitialEvents.onAdShowFailed.Raise(ErrorInfo{"Show failed", kErrorShowFailed});
    });
    return;
  }
  SetShownPlacement(placementName.empty() ? "DefaultInterstitial" : placementName);
  Later(s.settings.openFrames, kInterstitial, "opened", [] {
    S().current = ShowingAd{AdKind::Interstitial, S().shownPlacement, engine::Time::preciseUnscaledTime(),
                            S().settings.interstitialSeconds};
    S().interstitialEvents.onAdOpened.Raise();
  });
  Later(s.settings.openFrames, kInterstitial, "show_succeeded", [] { S().interstitialEvents.onAdShowSucceeded.Raise(); });
}

bool Mediation::IsRewardedVideoAvailable() { return S().rewardedAvailable; }

void Mediation::ShowRewardedVideo() { ShowRewardedVideo(std::string_view()); }

void Mediation::ShowRewardedVideo(std::string_view placementName) {
  Record("ShowRewardedVideo");
  SdkState& s = S();
  auto fail = [](ErrorInfo error) {
    Later(1, kRewarded, "show_failed", [error] { S().rewardedEvents.onAdShowFailed.Raise(error); });
  };
  if (s.fullScreenBusy) return fail({"An ad is already showing", kErrorAdAlreadyShowing});
  if (!s.rewardedAvailable) return fail({"No ads to show", kErrorNoAdsToShow});
  s.rewardedAvailable = false;  // a shown video is used up
  s.fullScreenBusy = true;
  const bool fails = !Draw(Draws(kRewarded), 1.0f - s.settings.rewardedShowFailRate);
  auto unavailable = [] { S().rewardedEvents.onAvailabilityChanged.Raise(false); };
  if (fails) {
    Later(s.settings.openFrames, kRewarded, "show_failed", [] {
      S().fullScreenBusy = false;
      S().rewardedEvents.onAdShowFailed.Raise(ErrorInfo{"Show failed", kErrorShowFailed});
    });
    Later(s.settings.openFrames, kRewarded, "availability_changed", [unavailable] {
      unavailable();
      LoadRewarded();
    });
    return;
  }
  SetShownPlacement(placementName.empty() ? std::string_view(DefaultPlacement().placementName) : placementName);
  Later(s.settings.openFrames, kRewarded, "opened", [] {
    S().current = ShowingAd{AdKind::RewardedVideo, S().shownPlacement, engine::Time::preciseUnscaledTime(),
                            S().settings.rewardedSeconds};
    S().rewardedEvents.onAdOpened.Raise();
  });
  Later(s.settings.openFrames, kRewarded, "availability_changed", unavailable);
  Later(s.settings.openFrames, kRewarded, "started", [] { S().rewardedEvents.onAdStarted.Raise(); });
}

std::optional<Placement> Mediation::GetPlacementInfo(std::string_view placementName) {
  const Placement* found = FindPlacement(placementName);
  return found ? std::optional<Placement>(*found) : std::nullopt;
}

void Mediation::LoadBanner(BannerSize size, int32_t position) {
  Record("LoadBanner");
  SdkState& s = S();
  s.visible.bannerSize = size;
  s.visible.bannerPosition = position;
  if (!s.visible.initialized) {
    Later(1, kBanner, "load_failed", [] { S().bannerEvents.onAdLoadFailed.Raise(NotInitialized()); });
    return;
  }
  const int latency = LoadLatency(Draws(kBanner), s.settings.bannerLoadFrames);
  const bool fills = Draw(Draws(kBanner), s.settings.bannerFillRate);
  if (fills && !Offline()) {
    Later(latency, kBanner, "loaded", [] {
      S().visible.bannerLoaded = true;
      S().bannerEvents.onAdLoaded.Raise();
    });
  } else {
    const ErrorInfo error = fills ? NoConnection() : ErrorInfo{"No fill", kErrorNoFill};
    Later(latency, kBanner, "load_failed", [error] { S().bannerEvents.onAdLoadFailed.Raise(error); });
  }
}

void Mediation::DisplayBanner() {
  Record("DisplayBanner");
  S().visible.bannerVisible = true;
}

void Mediation::HideBanner() {
  Record("HideBanner");
  S().visible.bannerVisible = false;
}

const std::optional<ShowingAd>& Mediation::CurrentAd() { return S().current; }

bool Mediation::Complete() {
  if (!S().current) return false;
  FinishAd(true, 1);
  return true;
}

bool Mediation::Close() {
  if (!S().current) return false;
  FinishAd(false, 1);
  return true;
}

bool Mediation::Click() {
  SdkState& s = S();
  if (s.current) {
    if (s.current->kind == AdKind::Interstitial) {
      Later(1, kInterstitial, "clicked", [] { S().interstitialEvents.onAdClicked.Raise(); });
    } else {
      Later(1, kRewarded, "clicked", [] { S().rewardedEvents.onAdClicked.Raise(ShownPlacement()); });
    }
    return true;
  }
  if (!s.visible.bannerLoaded || !s.visible.bannerVisible) return false;
  Later(1, kBanner, "clicked", [] { S().bannerEvents.onAdClicked.Raise(); });
  Later(1, kBanner, "screen_presented", [] { S().bannerEvents.onAdScreenPresented.Raise(); });
  Later(1, kBanner, "left_application", [] { S().bannerEvents.onAdLeftApplication.Raise(); });
  Later(2, kBanner, "screen_dismissed", [] { S().bannerEvents.onAdScreenDismissed.Raise(); });
  return true;
}

void Mediation::Configure(const SimulationSettings& settings) {
  S().settings = settings;
  S().configured = true;
}

const SimulationSettings& Mediation::Settings() { return S().settings; }

const Mediation::State& Mediation::Inspect() { return S().visible; }

bool Mediation::HasAppKey(std::string_view key) { return S().appKey == key; }

void Mediation::Poll() {
  SdkState& s = S();
  if (s.current && s.settings.autoComplete &&
      engine::Time::preciseUnscaledTime() >= s.current->openedAt + s.current->length) {
    FinishAd(true, 0);
  }
  const int now = engine::Time::frameCount();
  // One at a time: a delivery may queue more (never for this frame, apart from ad ends).
  while (!s.pending.empty() && s.pending.front().dueFrame <= now) {
    Pending next = std::move(s.pending.front());
    s.pending.erase(s.pending.begin());
    Deliver(next);
  }
}

void Mediation::DispatcherDestroyed() {
  SdkState& s = S();
  s.pending.clear();
  s.current.reset();
  s.fullScreenBusy = false;
  s.rewardedLoading = false;
  if (s.interstitial == LoadState::Loading) s.interstitial = LoadState::Empty;
  s.dispatcher = nullptr;
}

void Mediation::Reset() {
  SdkState& s = S();
  engine::Weak<MediationDispatcher> dispatcher = s.dispatcher;
  s = SdkState{};
  s.dispatcher = dispatcher;  // an engine that is still running keeps its poll
}

}  // namespace sdk::mediation
