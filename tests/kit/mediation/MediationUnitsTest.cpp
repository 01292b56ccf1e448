// The mediation service's start-up and the three ad units against the mediation stand-in: their
// notifications, analytics events, log lines, waits and the game's pause while an ad is open.
#include <gtest/gtest.h>
#include "engine/render/OffscreenView.h"
#include <cstdlib>
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "sdk/mediation/AdOverlay.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "kit/mediation/MediationHarness.h"

namespace kit_test {

namespace {

using engine::LogLevel;
using sdk::mediation::Mediation;

// Runs the kit's mediation service and its three ad units against a simulated ad SDK whose load
// times and fill rates the tests set. Calls go from a unit to the static Mediation class, which
// records them by name and answers through notifications; the unit then raises its own events,
// reports to analytics and pauses or resumes the game. Resources must be written before Start(),
// which creates the registry and runs the first frame, and time passes through step() or
// RunUntil(). Some tests raise the SDK's notifications directly to reach a case without waiting.
bool Called(std::string_view call) {
  const auto& calls = Mediation::Inspect().calls;
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

/// Records what a unit's text notification passed on.
struct TextRecorder {
  // An empty optional stands for a notification that came without a text, which the tests tell
  // apart from one with a text.
  std::vector<std::optional<std::string>> texts;
  // The listener keeps the address of this recorder, so the recorder must not be moved or
  // destroyed while notifications can still arrive.
  auto Listener() {
    return [this](std::optional<std::string> text) { texts.push_back(std::move(text)); };
  }
};

}  // namespace

TEST(MediationServiceTest, StartUpCallsTheSdkInOrderAndNeverLogsTheKey) {
  const struct {
    bool validIntegration;
    bool debugAdapters;
    std::vector<std::string> calls;
  } cases[] = {
      {true, true, {"SetConsent", "SetAdaptersDebug", "Init", "ValidateIntegration"}},
      {false, false, {"SetConsent", "Init"}},
      {true, false, {"SetConsent", "Init", "ValidateIntegration"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls.size());
    MediationHarness ads;
    // Replaces the asset that the harness wrote in its constructor. It has to happen before
    // Start(), where the service reads its settings.
    ads.kit.WriteResource("mediation.asset", std::string(R"({"config": "MediationConfiguration", "appKeyAndroid": ")") +
                                                 std::string(kMediationKey) + R"(", "consent": false, "validIntegration": )" +
                                                 (c.validIntegration ? "true" : "false") + R"(, "debugAdapters": )" +
                                                 (c.debugAdapters ? "true" : "false") + "}");
    ads.Start();
    auto* service = MediationHarness::Get<Core::MediationService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetStatus(), Core::ServiceStatus::Available);
    std::vector<std::string> startCalls;
    for (std::string_view call : Mediation::Inspect().calls) {
      // This call is left out of the comparison, so its place among the start-up calls is not
      // fixed by the test.
      if (call != "ShouldTrackNetworkState") startCalls.emplace_back(call);
    }
    // The whole list is compared, so an extra, missing or reordered call fails; consent has to be
    // set before Init.
    EXPECT_EQ(startCalls, c.calls);
    EXPECT_TRUE(Mediation::Inspect().consent) << "consent is given whatever the asset says";
    EXPECT_TRUE(Mediation::HasAppKey(kMediationKey));
    EXPECT_EQ(Mediation::Inspect().adUnits,
              (std::vector<std::string>{"rewardedvideo", "interstitial", "offerwall", "banner"}));
    // Gives work begun at start-up another 30 frames to write its log lines before the log is
    // searched for the key.
    ads.kit.host().step(30);
    EXPECT_EQ(ads.kit.log.count(kMediationKey), 0) << "the key is a secret of the build";
    for (const engine::LogLine& line : ads.kit.log.lines()) {
      EXPECT_NE(line.level, LogLevel::Error) << "a good start-up reports nothing: " << line.text;
    }
  }
}

TEST(MediationServiceTest, AMissingConfigurationLeavesTheServiceUnavailableAndNothingLoads) {
  MediationHarness ads(FixedSettings(), true, /*writeConfiguration=*/false);
  ads.Start();
  EXPECT_EQ(MediationHarness::Get<Core::MediationService>()->GetStatus(), Core::ServiceStatus::Unvailable);
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Error, "Could not found mediation asset"));
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Error, "Missing configuration, Mediation initliazing is failed."));
  MediationHarness::Interstitial()->LoadInterstitial();
  MediationHarness::Banner()->LoadBanner(Core::BannerPosition::BOTTOM);
  // A load that was merely held back would have 120 frames to reach the SDK, so the checks below
  // cover delayed calls as well.
  ads.kit.host().step(120);
  EXPECT_FALSE(Called("Init"));
  EXPECT_FALSE(Called("LoadInterstitial"));
  EXPECT_FALSE(Called("LoadBanner"));
}

TEST(MediationServiceTest, AMissingOrPlaceholderKeyIsNamedOnceAndNothingStarts) {
  // The texts are spliced in between the config field and the closing brace, which is why those
  // with a field begin with their own comma.
  const char* keyFields[] = {"", R"(, "appKeyAndroid": "")", R"(, "appKeyAndroid": "12345")",
                             R"(, "appKeyAndroid": "  ")", R"(, "appKeyAndroid": "YOUR_APP_KEY")"};
  for (const char* keyField : keyFields) {
    SCOPED_TRACE(keyField);
    MediationHarness ads;
    ads.kit.WriteResource("mediation.asset", std::string(R"({"config": "MediationConfiguration")") + keyField + "}");
    ads.Start();
    EXPECT_EQ(MediationHarness::Get<Core::MediationService>()->GetStatus(), Core::ServiceStatus::Unvailable);
    const auto lines = ads.kit.log.lines();
    // The warnings that name the field are counted and not just looked for, because a repeated
    // warning is an error too.
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& line) {
      return line.level == LogLevel::Warning && line.text.find("appKeyAndroid") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(ads.kit.log.count("12345"), 0) << "the value is never shown";
    MediationHarness::Interstitial()->LoadInterstitial();
    MediationHarness::Banner()->LoadBanner(Core::BannerPosition::BOTTOM);
    ads.kit.host().step(60);
    EXPECT_FALSE(Called("Init"));
    EXPECT_FALSE(Called("LoadInterstitial"));
    EXPECT_FALSE(MediationHarness::Rewarded()->RewardedVideoAvailability());
  }
}

TEST(MediationServiceTest, TheSdkRefusesAnEmptyKey) {
  KitHarness kit;
  // A refused Init leaves the SDK uninitialised and does not block a later one: the next call,
  // with a one-letter key, succeeds.
  EXPECT_FALSE(Mediation::Init("", {"interstitial"}));
  EXPECT_FALSE(Mediation::Inspect().initialized);
  EXPECT_TRUE(Mediation::Init("k", {"interstitial"}));
  EXPECT_TRUE(Mediation::Inspect().initialized);
}

TEST(MediationOfflineTest, OfflineEveryLoadFailsWithANetworkErrorAndTheUnitsTakeTheirOfflineBranches) {
  MediationHarness ads;
  // The override has to be in place before Start(), since the first video load begins there and
  // would otherwise run online.
  engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
  ads.Start();  // the rewarded video starts loading here, offline
  Core::MediationInterstitial* interstitial = MediationHarness::Interstitial();
  Core::MediationRewardedVideo* rewarded = MediationHarness::Rewarded();
  Core::MediationBanner* banner = MediationHarness::Banner();
  TextRecorder loadFailures;
  TextRecorder videoFailures;
  interstitial->onInterstitialAdLoadFailedEvent.AddListener(loadFailures.Listener());
  rewarded->onVideoAdShowFailedEvent.AddListener(videoFailures.Listener());
  // Drops what start-up reported, so that the list checked below holds the outcome of the two
  // loads alone.
  RecordingAnalytics::events.clear();

  interstitial->LoadInterstitial();
  banner->LoadBanner(Core::BannerPosition::BOTTOM);
  // Waits for both failures: the interstitial reports through its event, the banner through
  // IsLoading turning false.
  ASSERT_TRUE(ads.RunUntil([&] { return !loadFailures.texts.empty() && !banner->IsLoading(); }));
  EXPECT_EQ(loadFailures.texts, (std::vector<std::optional<std::string>>{std::string("No internet connection")}));
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "BannerAdLoadFailedEvent No internet connection"));
  // Just the interstitial's failure reaches analytics; the banner's failure shows up in the log
  // and sends no event.
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"fullads_request_failed"}));
  ads.kit.host().step(100);
  EXPECT_FALSE(Mediation::IsInterstitialReady());
  EXPECT_FALSE(rewarded->RewardedVideoAvailability()) << "no video fills offline";

  // The revive's show gives up at once, naming the network state.
  rewarded->ShowRewardedVideo();
  ads.kit.host().step(2);
  EXPECT_EQ(videoFailures.texts, (std::vector<std::optional<std::string>>{std::string("NotReachable")}));
  EXPECT_FALSE(Mediation::CurrentAd().has_value());

  // Back online: the video's next try fills, and a new interstitial load succeeds.
  engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // The test makes no new video request: the retry runs by itself, and the larger frame limit
  // leaves room for it.
  ASSERT_TRUE(ads.RunUntil([&] { return rewarded->RewardedVideoAvailability(); }, 1000));
  // Unlike the video, the interstitial is not loaded again by itself after a failure, so the test
  // asks for it.
  interstitial->LoadInterstitial();
  ASSERT_TRUE(ads.RunUntil([] { return Mediation::IsInterstitialReady(); }));
}

TEST(MediationServiceTest, TheApplicationsPauseIsForwarded) {
  MediationHarness ads;
  ads.Start();
  ads.kit.host().engine().setPaused(true);
  // No frame is stepped between the engine's pause and this check: the state is passed on within
  // setPaused.
  EXPECT_TRUE(Mediation::Inspect().applicationPaused);
  ads.kit.host().engine().setPaused(false);
  EXPECT_FALSE(Mediation::Inspect().applicationPaused);
}

TEST(SimulationSettingsTest, TextsGiveTheirKeysAndMalformedOnesTheDefaults) {
  const sdk::mediation::SimulationSettings defaults;
  const struct {
    const char* text;
    // False marks a text that is refused as a whole. Among the refused are a rate of 2, a range
    // whose minimum 9 lies above its maximum 3, and a frame count of 2.5. 4294967297 is 2^32 + 1
    // and would wrap round to 1 in 32 bits.
    bool valid;
  } cases[] = {
      {R"({"interstitialFillRate": 0.25, "rewardedLoadFrames": [3, 7], "autoComplete": false})", true},
      {R"({})", true},
      {R"(not json)", false},
      {R"([1, 2])", false},
      {R"({"interstitialFillRate": 2})", false},
      {R"({"rewardedLoadFrames": [9, 3]})", false},
      {R"({"autoComplete": "yes"})", false},
      // Numbers past a field's range were cast unchecked (undefined for floats).
      {R"({"initFrames": 7777777777777777777777777777777777})", false},
      {R"({"openFrames": 4294967297})", false},
      {R"({"bannerLoadFrames": [1, 1e30]})", false},
      {R"({"rewardedSeconds": 1e300})", false},
      {R"({"placements": [{"name": "P", "amount": 1e40}]})", false},
      {R"({"initFrames": 2.5})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto settings = sdk::mediation::SimulationSettings::Parse(c.text, &error);
    EXPECT_EQ(error.empty(), c.valid) << error;
    if (!c.valid) {
      // Not even the readable part of a refused text is used; for the rate of 2 this check shows
      // that the value itself was not taken over.
      EXPECT_EQ(settings.interstitialFillRate, defaults.interstitialFillRate);
    }
  }
  // The error argument may be left out. Fields the text does not name keep their defaults, as
  // rewardedSeconds shows below.
  const auto parsed = sdk::mediation::SimulationSettings::Parse(cases[0].text);
  // Exact comparison works here because 0.25 is a power of two and has an exact float form.
  EXPECT_EQ(parsed.interstitialFillRate, 0.25f);
  EXPECT_EQ(parsed.rewardedLoadFrames.min, 3);
  EXPECT_EQ(parsed.rewardedLoadFrames.max, 7);
  EXPECT_FALSE(parsed.autoComplete);
  EXPECT_EQ(parsed.rewardedSeconds, defaults.rewardedSeconds);
}

TEST(SimulationSettingsTest, AMalformedResourceIsReportedOnceAtInitialisation) {
  KitHarness kit;
  // Written before Init, which reads it. A rate of -1 is out of range, so Init writes one line and
  // the default rate stays.
  kit.WriteResource("MediationSimulation.json", R"({"bannerFillRate": -1})");
  Mediation::Init("k", {"interstitial"});
  EXPECT_EQ(kit.log.count("MediationSimulation: "), 1);
  EXPECT_EQ(Mediation::Settings().bannerFillRate, sdk::mediation::SimulationSettings{}.bannerFillRate);
}

// ---- rewarded video

class RewardedVideoTest : public testing::Test {
 protected:
  // The settings are a parameter so that a derived fixture can hand in its own, as the one without
  // video fills does further down.
  explicit RewardedVideoTest(sdk::mediation::SimulationSettings settings = FixedSettings()) : ads(settings) {}
  // Start() comes first because the unit can be fetched only once the registry exists; the
  // listeners are added after the first frame.
  void SetUp() override {
    ads.Start();
    rewarded = MediationHarness::Rewarded();
    rewarded->onVideoAdRewardedEvent.AddListener(
        [this](std::optional<std::string> placement, std::optional<std::string> reward, int32_t amount) {
          // Packs a reward into one text for easy comparison, with a missing name as an empty
          // part: DefaultRewardedVideo/Revive/1.
          rewards.push_back(placement.value_or("") + "/" + reward.value_or("") + "/" + std::to_string(amount));
        });
    rewarded->onVideoAdShowFailedEvent.AddListener(failures.Listener());
    rewarded->onVideoAdsClosedEvent.AddListener([this] { ++closes; });
  }
  // A failed ASSERT ends this helper and not the test that called it; the test goes on with the
  // failure recorded.
  void WaitForAvailability() { ASSERT_TRUE(ads.RunUntil([this] { return rewarded->RewardedVideoAvailability(); })); }
  void WaitForAd() { ASSERT_TRUE(ads.RunUntil([] { return Mediation::CurrentAd().has_value(); })); }

  MediationHarness ads;
  Core::MediationRewardedVideo* rewarded = nullptr;
  std::vector<std::string> rewards;
  TextRecorder failures;
  int closes = 0;
};

TEST_F(RewardedVideoTest, AvailabilityFollowsTheSdksNotifications) {
  EXPECT_FALSE(rewarded->RewardedVideoAvailability()) << "false until the first notification";
  EXPECT_TRUE(Mediation::Inspect().trackNetworkState);
  WaitForAvailability();
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "MediationRewardedVideo: RewardedVideoAvailabilityChangedEvent: True"));
}

TEST_F(RewardedVideoTest, AWatchedVideoPausesTheGameGrantsTheRewardAndResumes) {
  WaitForAvailability();
  // A scale other than 1 shows whether the unit puts back the value it found: resuming at a fixed
  // 1 would fail below.
  engine::Time::setTimeScale(0.5f);
  RecordingAnalytics::events.clear();
  rewarded->ShowRewardedVideo();
  EXPECT_FALSE(rewarded->IsLoading()) << "an available video is shown at once";
  WaitForAd();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(engine::AudioListener::pause);
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "MediationRewardedVideo: RewardedVideoAdStartedEvent"));
  ASSERT_TRUE(ads.RunUntil([this] { return closes == 1; }, 400)) << "a video plays to its end by itself";
  // A single entry means that one viewing grants its reward once.
  EXPECT_EQ(rewards, (std::vector<std::string>{"DefaultRewardedVideo/Revive/1"}));
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  EXPECT_FALSE(engine::AudioListener::pause);
  EXPECT_EQ(RecordingAnalytics::Names(),
            (std::vector<std::string>{"videoads_show_ready", "videoads_show", "videoads_finish"}));
  for (const auto& e : RecordingAnalytics::events) {
    // The keys and their order are the same for the three video events. The interstitial's events
    // carry the first four and have no type.
    EXPECT_EQ(e.keys, (std::vector<std::string>{"song_id", "song_name", "screen", "level", "type"})) << e.name;
  }
  engine::Time::setTimeScale(1.0f);
}

TEST_F(RewardedVideoTest, AVideoClosedEarlyGrantsNothing) {
  WaitForAvailability();
  rewarded->ShowRewardedVideo();
  WaitForAd();
  // Closes the ad before its length has played. The closed notification still comes and the game
  // resumes, but no reward is granted.
  ASSERT_TRUE(Mediation::Close());
  ASSERT_TRUE(ads.RunUntil([this] { return closes == 1; }));
  EXPECT_TRUE(rewards.empty());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(RewardedVideoTest, ThePlayingAdCoversTheScreenCountsDownAndItsCloseButtonEndsIt) {
  WaitForAvailability();
  rewarded->ShowRewardedVideo();
  WaitForAd();
  // The condition is never true, so RunUntil serves as a plain wait of two frames and its result
  // is ignored.
  ads.RunUntil([] { return false; }, 2);  // the overlay follows the ad on the next frames
  engine::GameObject* overlay = engine::Engine::Get().scene().find("AdOverlay");
  ASSERT_NE(overlay, nullptr);
  auto* ui = overlay->getComponent<sdk::mediation::AdOverlay>();
  ASSERT_NE(ui, nullptr);
  const auto ad = *Mediation::CurrentAd();
  // The display shows whole seconds rounded up. Taking off 0.01 first keeps a tiny excess from
  // adding a second: a length of 5.005 gives ceil(4.995) = 5, where plain rounding up would give
  // 6.
  EXPECT_EQ(ui->countdown->text, std::to_string(static_cast<int>(std::ceil(ad.length - 0.01f))));
  EXPECT_NE(ui->title->text.find("reward"), std::string::npos) << ui->title->text;
  auto* canvas = overlay->getComponent<engine::Canvas>();
  EXPECT_GT(canvas->sortingOrder, 100) << "above the game's screens";
  // Draws and saves a picture if the variable names a file. Without it nothing is rendered, and
  // the checks are the same either way.
  if (const char* shot = std::getenv("SHARK_AD_SHOT")) {
    engine::OffscreenView view(1280, 720);
    view.render(engine::Engine::Get().eventSystem());
    std::vector<uint8_t> pixels;
    if (view.readPixels(pixels)) engine::SavePng(shot, pixels, 1280, 720);
  }

  // Goes the whole way round: the button closes the ad in the SDK, whose notification makes the
  // unit raise its closed event.
  ui->closeButton->Press();
  ASSERT_TRUE(ads.RunUntil([this] { return closes == 1; }));
  // Two more frames let the overlay notice that the ad is gone before its state is checked.
  ads.RunUntil([] { return false; }, 2);
  EXPECT_TRUE(rewards.empty()) << "closed early: no reward";
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(RewardedVideoTest, ARewardOfAnyAmountIsPassedOnUnchanged) {
  // Zero, a negative amount and the largest 32-bit value: the unit neither clamps nor filters, so
  // judging an amount is left to the subscriber.
  for (int32_t amount : {0, -3, 2147483647}) {
    Mediation::RewardedVideo().onAdRewarded.Raise({"P", "R", amount});
  }
  EXPECT_EQ(rewards, (std::vector<std::string>{"P/R/0", "P/R/-3", "P/R/2147483647"}));
}

// With a fill rate of 0 no video load succeeds, so a show has to go through its waiting branch.
sdk::mediation::SimulationSettings NoVideos() {
  sdk::mediation::SimulationSettings s = FixedSettings();
  s.rewardedFillRate = 0.0f;
  return s;
}

// Passes its settings through the constructor, because the first video load already starts in
// SetUp and a later change could miss it.
class RewardedVideoWithoutFillTest : public RewardedVideoTest {
 protected:
  RewardedVideoWithoutFillTest() : RewardedVideoTest(NoVideos()) {}
};

TEST_F(RewardedVideoWithoutFillTest, TheShowWaitsFiveSecondsOrGivesUpWithoutNetwork) {
  const struct {
    engine::NetworkReachability network;
    const char* error;
    double earliest;  // seconds of game time before the failure
  } cases[] = {
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, "Timeout", 5.0},
      {engine::NetworkReachability::NotReachable, "NotReachable", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    engine::Reachability::SetOverride(c.network);
    // The stored flag is put back to false so that neither case tries to show a video at once.
    rewarded->rewardedVideoAvailability = false;
    failures.texts.clear();
    RecordingAnalytics::events.clear();
    const double start = engine::Time::preciseTime();
    rewarded->ShowRewardedVideo();
    // Just the connected case has a wait in which a second call can be ignored. The single failure
    // and single event checked below show that the second call left no trace.
    if (c.earliest > 0) {
      EXPECT_TRUE(rewarded->IsLoading());
      rewarded->ShowRewardedVideo("ignored while the first waits");
    }
    ASSERT_TRUE(ads.RunUntil([&] { return !failures.texts.empty(); }, 400));
    // The small margin is for the offline case: its earliest time is 0 and the elapsed time may be
    // exactly 0, which a strict comparison with 0 would reject.
    EXPECT_GT(engine::Time::preciseTime() - start, c.earliest - 1e-9);
    EXPECT_EQ(failures.texts, (std::vector<std::optional<std::string>>{std::string(c.error)}));
    EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"videoads_show_notready"}));
    EXPECT_FALSE(rewarded->IsLoading());
  }
}

TEST_F(RewardedVideoTest, AStoredAvailabilityTheSdkDeniesFailsAtOnceWithoutText) {
  // Setting the flag by hand makes the unit's stored answer disagree with the SDK. The unit has to
  // ask the SDK again before showing.
  rewarded->rewardedVideoAvailability = true;  // the SDK has nothing yet
  rewarded->ShowRewardedVideo();
  // The failure arrives within ShowRewardedVideo, with no frame stepped, and carries no text,
  // unlike the Timeout and NotReachable failures.
  EXPECT_EQ(failures.texts, (std::vector<std::optional<std::string>>{std::nullopt}));
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"videoads_show_notready"}));
}

TEST_F(RewardedVideoTest, AShowWithNothingReadyFailsWith509AndResumesOnlyAPauseOfItsOwn) {
  Mediation::ShowRewardedVideo();  // straight to the SDK, which has nothing yet
  ads.kit.host().step();
  EXPECT_EQ(failures.texts, (std::vector<std::optional<std::string>>{std::string("No ads to show")}));
  // A failure reported by the SDK counts as videoads_show_failed; one the unit finds by itself, as
  // in the tests above, counts as videoads_show_notready.
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"videoads_show_failed"}));

  engine::Time::setTimeScale(0.25f);  // paused by someone else: left alone
  // No ad was open, so there is no pause to undo. A unit that resumed regardless would overwrite
  // the 0.25.
  Mediation::RewardedVideo().onAdShowFailed.Raise({"boom", 520});
  EXPECT_EQ(engine::Time::timeScale(), 0.25f);
  // Opening saves the 0.25 and stops the game, so the next failure does have a pause of its own to
  // undo and brings 0.25 back.
  Mediation::RewardedVideo().onAdOpened.Raise();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  Mediation::RewardedVideo().onAdShowFailed.Raise({"boom", 520});
  EXPECT_EQ(engine::Time::timeScale(), 0.25f);
  engine::Time::setTimeScale(1.0f);
}

TEST_F(RewardedVideoTest, AThrowingSubscriberIsReportedAndTheGameStillResumes) {
  // Added behind the listeners from SetUp. An exception that got out of the notification would end
  // the test at the Raise below instead of reaching the log.
  rewarded->onVideoAdsClosedEvent.AddListener([] { throw std::runtime_error("panel gone"); });
  rewarded->onVideoAdShowFailedEvent.AddListener([](std::optional<std::string>) { throw std::runtime_error("no panel"); });
  Mediation::RewardedVideo().onAdOpened.Raise();
  Mediation::RewardedVideo().onAdClosed.Raise();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Error, "Ads Analytics error: panel gone"));
  // The same check for the other way an ad can end: opened again, then failed, with a different
  // subscriber throwing.
  Mediation::RewardedVideo().onAdOpened.Raise();
  Mediation::RewardedVideo().onAdShowFailed.Raise({"x", 1});
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Error, "Ads Analytics error: no panel"));
}

TEST_F(RewardedVideoTest, GetPlacementCopiesTheSdksRecordOrGivesNone) {
  auto placement = rewarded->GetPlacement("DefaultRewardedVideo");
  ASSERT_NE(placement, nullptr);
  EXPECT_EQ(placement->RewardName, "Revive");
  EXPECT_EQ(placement->RewardAmount, 1);
  // An unknown name gives null, so a caller has to test the result before reading the reward.
  EXPECT_EQ(rewarded->GetPlacement("Nowhere"), nullptr);
}

// ---- interstitial

class InterstitialTest : public testing::Test {
 protected:
  // The pause flag goes to the harness, which writes it into the asset as pauseGameSound.
  explicit InterstitialTest(sdk::mediation::SimulationSettings settings = FixedSettings(), bool pause = true)
      : ads(settings, pause) {}
  void SetUp() override {
    ads.Start();
    unit = MediationHarness::Interstitial();
    unit->onInterstitialAdLoadFailedEvent.AddListener(loadFailures.Listener());
    unit->onInterstitialAdShowFailedEvent.AddListener(showFailures.Listener());
    unit->onInterstitialAdReadyEvent.AddListener([this] { ++ready; });
    unit->onInterstitialAdClosedEvent.AddListener([this] { ++closes; });
    // Cleared last, so that events sent during start-up do not count in the lists the tests
    // compare.
    RecordingAnalytics::events.clear();
  }

  MediationHarness ads;
  Core::MediationInterstitial* unit = nullptr;
  TextRecorder loadFailures;
  TextRecorder showFailures;
  int ready = 0;
  int closes = 0;
};

TEST_F(InterstitialTest, ALoadMakesTheAdReadyAndAShowPausesTheGameUntilItCloses) {
  unit->LoadInterstitial();
  // Waits on the unit's own ready event and not on the SDK's state, so the forwarding is covered
  // too.
  ASSERT_TRUE(ads.RunUntil([this] { return ready == 1; }));
  EXPECT_TRUE(unit->IsInterstitialReady());
  unit->ShowInterstitial();
  EXPECT_FALSE(unit->IsLoading()) << "a ready ad is shown before the call returns";
  ASSERT_TRUE(ads.RunUntil([] { return Mediation::CurrentAd().has_value(); }));
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "InterstitialAdOpenedEvent"));
  ASSERT_TRUE(ads.RunUntil([this] { return closes == 1; }, 300));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine::AudioListener::pause);
  // Success stands before request because they come from different calls: fullads_request_success
  // belongs to LoadInterstitial, while fullads_request is sent by ShowInterstitial. The remaining
  // three follow the ad from opening to closing.
  EXPECT_EQ(RecordingAnalytics::Names(),
            (std::vector<std::string>{"fullads_request_success", "fullads_request", "fullads_show_ready",
                                      "fullads_show", "fullads_finish"}));
  for (const auto& e : RecordingAnalytics::events) {
    EXPECT_EQ(e.keys, (std::vector<std::string>{"song_id", "song_name", "screen", "level"})) << e.name;
  }
}

TEST_F(InterstitialTest, AShowFailureReportsByItsCodeAndResumesTheGame) {
  const struct {
    int32_t code;
    // Code 509 is reported as fullads_show_notready; the other two codes, 520 and 0, as
    // fullads_show_failed.
    const char* event;
  } cases[] = {{509, "fullads_show_notready"}, {520, "fullads_show_failed"}, {0, "fullads_show_failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    RecordingAnalytics::events.clear();
    showFailures.texts.clear();
    // Opening first pauses the game, so that the resume after the failure can be seen. It also
    // sends the fullads_show_ready that leads the expected list.
    Mediation::Interstitial().onAdOpened.Raise();
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    Mediation::Interstitial().onAdShowFailed.Raise({"lost", c.code});
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"fullads_show_ready", c.event}));
    EXPECT_EQ(showFailures.texts, (std::vector<std::optional<std::string>>{std::string("lost")}));
  }
}

TEST_F(InterstitialTest, ASecondOpenedKeepsTheSavedTimeScale) {
  engine::Time::setTimeScale(0.5f);
  Mediation::Interstitial().onAdOpened.Raise();
  // The scale is already 0 at this point. If the unit saved it again, closing would restore 0 and
  // the game would stay stopped.
  Mediation::Interstitial().onAdOpened.Raise();
  Mediation::Interstitial().onAdClosed.Raise();
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  engine::Time::setTimeScale(1.0f);
}

TEST_F(InterstitialTest, AShowWithoutAnAdTimesOutAfterTenSecondsOrGivesUpSilentlyOffline) {
  // The stand-in never fills: the show waits, loading meanwhile.
  sdk::mediation::SimulationSettings empty = FixedSettings();
  empty.interstitialFillRate = 0.0f;
  // A latency of 2000 frames outlasts the 700 frames waited below, so the failure that arrives is
  // the unit's own timeout and not the SDK's no-fill answer.
  empty.interstitialLoadFrames = {2000, 2000};
  Mediation::Configure(empty);
  const double start = engine::Time::preciseTime();
  unit->ShowInterstitial();
  EXPECT_TRUE(unit->IsLoading());
  unit->ShowInterstitial();  // ignored while the first waits
  EXPECT_TRUE(Called("LoadInterstitial"));
  ASSERT_TRUE(ads.RunUntil([this] { return !loadFailures.texts.empty(); }, 700));
  EXPECT_GT(engine::Time::preciseTime() - start, 10.0);
  // The upper bound holds the wait to the first frames past ten seconds, so a second show call
  // that restarted the clock later on would be noticed.
  EXPECT_LT(engine::Time::preciseTime() - start, 10.1);
  EXPECT_EQ(loadFailures.texts, (std::vector<std::optional<std::string>>{std::string("Timeout")}));
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"fullads_request", "fullads_request_failed"}));
  EXPECT_FALSE(unit->IsLoading());

  RecordingAnalytics::events.clear();
  loadFailures.texts.clear();
  engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
  unit->ShowInterstitial();
  EXPECT_FALSE(unit->IsLoading()) << "no network: given up at once";
  ads.kit.host().step(5);
  // Giving up offline sends the request event and nothing more, whereas the timeout above raised
  // the load failure and a fullads_request_failed. A caller that waits for the failure event gets
  // none here.
  EXPECT_TRUE(loadFailures.texts.empty());
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"fullads_request"}));
}

TEST_F(InterstitialTest, ANoFillIsPassedOnWithTheSdksDescription) {
  sdk::mediation::SimulationSettings empty = FixedSettings();
  empty.interstitialFillRate = 0.0f;
  // Replaces the settings after start-up; that is early enough, since the interstitial's load
  // begins with the call below.
  Mediation::Configure(empty);
  unit->LoadInterstitial();
  ASSERT_TRUE(ads.RunUntil([this] { return !loadFailures.texts.empty(); }));
  EXPECT_EQ(loadFailures.texts, (std::vector<std::optional<std::string>>{std::string("No fill")}));
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"fullads_request_failed"}));
  unit->LoadInterstitial();  // a later request tries again
  // The second failure shows that the first one did not leave the unit stuck in a loading state.
  ASSERT_TRUE(ads.RunUntil([this] { return loadFailures.texts.size() == 2; }));
}

// The pauseGameSound setting governs more than sound: with it off, the time scale is left alone as
// well as the audio listener.
class InterstitialWithoutPauseTest : public InterstitialTest {
 protected:
  InterstitialWithoutPauseTest() : InterstitialTest(FixedSettings(), false) {}
};

TEST_F(InterstitialWithoutPauseTest, TheGameRunsOnWhileTheAdIsOpen) {
  Mediation::Interstitial().onAdOpened.Raise();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine::AudioListener::pause);
  // Closing must not resume anything either, since this unit did not pause.
  Mediation::Interstitial().onAdClosed.Raise();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(InterstitialLoadTest, ALoadBeforeTheServiceIsAvailableRunsOnTheFrameItBecomesAvailable) {
  MediationHarness ads;
  ads.kit.CreateRegistry<TableBootstrap>();
  auto* service = MediationHarness::Get<Core::MediationService>();
  // Asked for before the first frame, while the service has not started. The request is kept and
  // not refused.
  MediationHarness::Interstitial()->LoadInterstitial();  // status None
  MediationHarness::Banner()->LoadBanner(Core::BannerPosition::TOP);
  ads.kit.host().step(3);
  ASSERT_EQ(service->GetStatus(), Core::ServiceStatus::Available);
  // Held back until Available, however long that takes.
  service->ServiceStatus = Core::ServiceStatus::Initializing;
  MediationHarness::Interstitial()->LoadInterstitial();
  const size_t before = Mediation::Inspect().calls.size();
  ads.kit.host().step(50);
  // The total number of calls is compared, so during these 50 frames the units may not reach the
  // SDK at all.
  EXPECT_EQ(Mediation::Inspect().calls.size(), before);
  service->ServiceStatus = Core::ServiceStatus::Available;
  // One frame is enough for the held request to go out once the status changes.
  ads.kit.host().step();
  EXPECT_EQ(Mediation::Inspect().calls.back(), "LoadInterstitial");
  // Two loads for two requests, one from before start-up and one from the hold: none was lost and
  // none was sent twice.
  EXPECT_EQ(std::count(Mediation::Inspect().calls.begin(), Mediation::Inspect().calls.end(), "LoadInterstitial"), 2);
  EXPECT_TRUE(Called("LoadBanner"));
}

// ---- banner

TEST(BannerTest, LoadShowClickAndTheirLines) {
  MediationHarness ads;
  ads.Start();
  Core::MediationBanner* banner = MediationHarness::Banner();
  RecordingAnalytics::events.clear();
  banner->ShowBanner();
  // The event is sent when ShowBanner is called, whether or not a banner is there to be shown, and
  // it carries no parameters.
  EXPECT_EQ(RecordingAnalytics::Names(), (std::vector<std::string>{"bannerads_show"})) << "reported even unloaded";
  EXPECT_TRUE(RecordingAnalytics::events[0].keys.empty());

  banner->LoadBanner(Core::BannerPosition::TOP);
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "LoadBanner BOTTOM"));
  EXPECT_TRUE(banner->IsLoading());
  EXPECT_EQ(Mediation::Inspect().bannerPosition, 2);
  EXPECT_EQ(Mediation::Inspect().bannerSize, sdk::mediation::BannerSize::Smart);
  // Loading ends on success and on failure alike, so the log line checked next tells which of the
  // two it was.
  ASSERT_TRUE(ads.RunUntil([&] { return !banner->IsLoading(); }));
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "BannerAdLoadedEvent"));
  banner->ShowBanner();
  EXPECT_TRUE(Mediation::Inspect().bannerVisible);
  ASSERT_TRUE(Mediation::Click());
  // One click leads to a series of notifications, up to the dismissed screen, and these frames
  // leave room for the last of them.
  ads.kit.host().step(3);
  for (const char* line : {"BannerAdClickedEvent", "BannerAdScreenPresentedEvent", "BannerAdLeftApplicationEvent",
                           "BannerAdScreenDismissedEvent"}) {
    EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, line)) << line;
  }
  EXPECT_EQ(RecordingAnalytics::Names().back(), "bannerads_click");
  banner->HideBanner();
  EXPECT_FALSE(Mediation::Inspect().bannerVisible);
}

TEST(BannerTest, ALoadFailureClearsLoadingAndWritesTheDescription) {
  sdk::mediation::SimulationSettings empty = FixedSettings();
  // Set before the harness is built, so the rate applies from the first frame on.
  empty.bannerFillRate = 0.0f;
  MediationHarness ads(empty);
  ads.Start();
  Core::MediationBanner* banner = MediationHarness::Banner();
  banner->LoadBanner(Core::BannerPosition::BOTTOM);
  ASSERT_TRUE(ads.RunUntil([&] { return !banner->IsLoading(); }));
  // The description is written at the Info level, so a banner that finds no ad does not count as
  // an error in the log.
  EXPECT_TRUE(ads.kit.log.has(LogLevel::Info, "BannerAdLoadFailedEvent No fill"));
}

// ---- determinism

namespace {

/// A run of every ad kind on random fill and latency; the ad lines of the events file.
std::vector<std::string> RecordAdRun() {
  sdk::mediation::SimulationSettings random = FixedSettings();
  random.interstitialFillRate = 0.5f;
  // A range in place of a fixed number makes each load draw its latency, so the comparison of two
  // runs covers the draws as well.
  random.interstitialLoadFrames = {5, 90};
  random.rewardedFillRate = 0.5f;
  random.rewardedLoadFrames = {5, 90};
  random.rewardedRetryFrames = 30;
  random.bannerFillRate = 0.5f;
  random.bannerLoadFrames = {1, 60};
  MediationHarness ads(random);
  const std::string file = ads.kit.storage.str() + "/events.jsonl";
  // Opened before Start(), so that notifications from the first frame are recorded too.
  EXPECT_TRUE(engine::EventLog::Open(file));
  ads.Start();
  auto* interstitial = MediationHarness::Interstitial();
  auto* rewarded = MediationHarness::Rewarded();
  // Asks again from inside the failure notification, so a no-fill does not end the chain of
  // interstitial loads.
  interstitial->onInterstitialAdLoadFailedEvent.AddListener(
      [interstitial](std::optional<std::string>) { interstitial->LoadInterstitial(); });
  interstitial->LoadInterstitial();
  MediationHarness::Banner()->LoadBanner(Core::BannerPosition::BOTTOM);
  // A fixed number of frames and not a condition, so that both runs cover exactly the same
  // stretch.
  for (int frame = 0; frame < 1500; ++frame) {
    // One ad at a time: a ready interstitial waits while another ad is open. The video below
    // follows the same rule and also skips a show that is still waiting.
    if (interstitial->IsInterstitialReady() && !Mediation::CurrentAd()) interstitial->ShowInterstitial();
    if (rewarded->RewardedVideoAvailability() && !Mediation::CurrentAd() && !rewarded->IsLoading()) {
      rewarded->ShowRewardedVideo();
    }
    // After a shown interstitial nothing else asks for the next one, so a load is requested on
    // frames 0, 200 and so on up to 1400.
    if (frame % 200 == 0) interstitial->LoadInterstitial();
    ads.kit.host().step();
  }
  // Closed before the file is read back, so that the last lines are in it.
  engine::EventLog::Close();
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    // The file holds one JSON object per line, so each line is parsed by itself.
    const nlohmann::json j = nlohmann::json::parse(line);
    // Keeps the frame number in the text, as in 412 interstitial closed, so that comparing the
    // lists compares the timing as well as the order.
    if (j["kind"] == "ad") lines.push_back(std::to_string(j["frame"].get<int>()) + " " + j["unit"].get<std::string>() + " " + j["event"].get<std::string>());
  }
  return lines;
}

}  // namespace

TEST(MediationDeterminismTest, TwoRunsWithTheSameSeedNotifyOnTheSameFrames) {
  const std::vector<std::string> first = RecordAdRun();
  const std::vector<std::string> second = RecordAdRun();
  // Both runs use the same settings and the same loop, so a difference points to a draw or a delay
  // that is not repeatable.
  EXPECT_EQ(first, second);
  // Two empty logs would be equal as well, so the run must contain these. The trailing space in
  // the last entry lets any event of the banner unit match.
  for (const char* event : {"interstitial closed", "rewardedvideo rewarded", "banner "}) {
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const std::string& l) { return l.find(event) != std::string::npos; }))
        << "the run should exercise " << event;
  }
}

}  // namespace kit_test
