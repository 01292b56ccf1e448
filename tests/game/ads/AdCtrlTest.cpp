// The game's ad controller against the kit's real ad units and the mediation stand-in.
#include "game/ads/AdCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "kit/mediation/MediationHarness.h"

namespace {

using kit_test::FixedSettings;
using kit_test::MediationHarness;
using sdk::mediation::Mediation;

// Counts exact matches in the mediation's call list, which holds the calls made so far in a test.
// An expected number therefore includes the calls of helpers such as MakeInterstitialReady.
int CallCount(std::string_view call) {
  const auto& calls = Mediation::Inspect().calls;
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class AdCtrlTest : public testing::Test {
 protected:
  // The settings must be passed at construction, because ads is built from them before SetUp
  // starts it. The derived fixtures change the ad behaviour through this parameter.
  explicit AdCtrlTest(sdk::mediation::SimulationSettings settings = FixedSettings()) : ads(settings) {}

  // The parameterless show is gated by canShowIS, so one frame is stepped here to open it. Without
  // that step the spacing tests would begin with a closed gate.
  void SetUp() override {
    ads.Start();
    ctrl = ads.kit.host().scene().createGameObject("AdCtrl")->addComponent<AdCtrl>();
    EXPECT_FALSE(ctrl->canShowIS) << "closed until the first frame";
    ads.kit.host().step();
    ASSERT_TRUE(ctrl->canShowIS);
  }

  /// Loads an interstitial through the controller and waits until it is ready.
  void MakeInterstitialReady() {
    ctrl->LoadInterstitial();
    ASSERT_TRUE(ads.RunUntil([] { return Mediation::IsInterstitialReady(); }));
  }
  void WaitForRewardedVideo() {
    ASSERT_TRUE(ads.RunUntil([] { return MediationHarness::Rewarded()->RewardedVideoAvailability(); }));
  }
  // The time scale is 1 before the ad opens as well as after it closes. Waiting for the open ad
  // first keeps the last wait from passing too early, and gives Complete an ad to finish.
  void PlayAdToItsEnd() {
    ASSERT_TRUE(ads.RunUntil([] { return Mediation::CurrentAd().has_value(); }));
    ASSERT_TRUE(Mediation::Complete());
    ASSERT_TRUE(ads.RunUntil([] { return engine::Time::timeScale() == 1.0f; }));
  }

  MediationHarness ads;
  AdCtrl* ctrl = nullptr;
  std::vector<std::string> journal;
  // The label is copied into the callback and each run appends it again, so the journal shows both
  // the order of continuations and any run that happens twice.
  AdCtrl::Callback Note(std::string what) {
    return [this, what] { journal.push_back(what); };
  }
};

// With a fill rate of zero no rewarded video ever becomes available.
sdk::mediation::SimulationSettings NoVideos() {
  auto s = FixedSettings();
  s.rewardedFillRate = 0.0f;
  return s;
}

class AdCtrlWithoutVideosTest : public AdCtrlTest {
 protected:
  AdCtrlWithoutVideosTest() : AdCtrlTest(NoVideos()) {}
};

// The first check comes before any frame is stepped, so fail has to run inside ShowVideoAds
// itself. The 400 frames after it would reveal a late second run.
TEST_F(AdCtrlWithoutVideosTest, NoVideoRunsFailOnceAtOnceAndNeverSuccess) {
  ctrl->ShowVideoAds(Note("success"), Note("fail"));
  EXPECT_EQ(journal, (std::vector<std::string>{"fail"}));
  ads.kit.host().step(400);
  EXPECT_EQ(journal, (std::vector<std::string>{"fail"}));
  EXPECT_EQ(CallCount("ShowRewardedVideo"), 0);
}

// The second show passes no callbacks, so the second "success" can only come from the continuation
// stored by the first show.
TEST_F(AdCtrlTest, AWatchedVideoRunsSuccessAndALaterShowRunsItAgain) {
  WaitForRewardedVideo();
  ctrl->ShowVideoAds(Note("success"), Note("fail"));
  PlayAdToItsEnd();
  EXPECT_EQ(journal, (std::vector<std::string>{"success"}));

  WaitForRewardedVideo();
  ctrl->ShowVideoAds();  // keeps the earlier continuations
  PlayAdToItsEnd();
  EXPECT_EQ(journal, (std::vector<std::string>{"success", "success"}));
}

// An early close counts as neither success nor failure, yet it leaves the stored callbacks in
// place: the failure event raised by hand afterwards still reaches fail.
TEST_F(AdCtrlTest, AVideoClosedEarlyRunsNothingAndAFailedShowRunsFail) {
  WaitForRewardedVideo();
  ctrl->ShowVideoAds(Note("success"), Note("fail"));
  ASSERT_TRUE(ads.RunUntil([] { return Mediation::CurrentAd().has_value(); }));
  Mediation::Close();
  ads.kit.host().step(5);
  EXPECT_TRUE(journal.empty());

  Mediation::RewardedVideo().onAdShowFailed.Raise({"Show failed", 520});
  EXPECT_EQ(journal, (std::vector<std::string>{"fail"}));
}

// The refused show runs error at once, requests a load and stores close. When the later show
// without arguments ends, that stored close runs, giving "error" and then "close".
TEST_F(AdCtrlTest, AnInterstitialNotReadyRunsErrorLoadsAndKeepsCloseForTheNextClose) {
  ASSERT_FALSE(Mediation::IsInterstitialReady()) << "nothing loads an interstitial before the first request";
  ctrl->ShowInterstitial(Note("close"), Note("error"));
  EXPECT_EQ(journal, (std::vector<std::string>{"error"}));
  EXPECT_EQ(CallCount("LoadInterstitial"), 1);

  ASSERT_TRUE(ads.RunUntil([] { return Mediation::IsInterstitialReady(); }));
  ctrl->ShowInterstitial();  // any show's close runs the stored close
  PlayAdToItsEnd();
  EXPECT_EQ(journal, (std::vector<std::string>{"error", "close"}));
}

TEST_F(AdCtrlTest, AnInterstitialCloseRequestsTheNextLoadBeforeRunningClose) {
  MakeInterstitialReady();
  // Starts at -1 so that a close callback that never runs can't be mistaken for a count of loads.
  int loadsWhenClosed = -1;
  ctrl->ShowInterstitial([&] { loadsWhenClosed = CallCount("LoadInterstitial"); }, Note("error"));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the ad opens on a later frame";
  ASSERT_TRUE(ads.RunUntil([] { return Mediation::CurrentAd().has_value(); }));
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the game is paused while the ad is open";
  PlayAdToItsEnd();
  // One load came from MakeInterstitialReady and the second from the close. A count of 1 would
  // mean that the callback ran before the next load was requested.
  EXPECT_EQ(loadsWhenClosed, 2);
}

TEST_F(AdCtrlTest, ParameterlessInterstitialsAreFifteenSecondsOfGameTimeApart) {
  MakeInterstitialReady();
  ctrl->ShowInterstitial();
  EXPECT_FALSE(ctrl->canShowIS);
  PlayAdToItsEnd();
  // Taken after the ad has ended, yet close to the moment of the show, since game time doesn't
  // advance while the ad is open.
  const double firstShow = engine::Time::preciseTime();
  MakeInterstitialReady();
  // Steps only what is left of the 5 s: if loading the next ad took 1 s of game time, 4 s remain.
  ads.kit.host().stepSeconds(5.0 - (engine::Time::preciseTime() - firstShow));
  ctrl->ShowInterstitial();
  EXPECT_EQ(CallCount("ShowInterstitial"), 1) << "5 s after the first: spaced out";
  ASSERT_TRUE(ads.RunUntil([this] { return ctrl->canShowIS; }, 1200));
  EXPECT_NEAR(engine::Time::preciseTime() - firstShow, 15.0, 0.05);
  ctrl->ShowInterstitial();
  EXPECT_EQ(CallCount("ShowInterstitial"), 2);
}

// Stepping 1.5 s of a 2 s ad stops while it is still open, so the zero time scale is observed
// before the ad ends and the gate is awaited.
TEST_F(AdCtrlTest, TheSpacingStandsStillWhileAnAdPausesTheGame) {
  MakeInterstitialReady();
  ctrl->ShowInterstitial();
  ASSERT_TRUE(ads.RunUntil([] { return Mediation::CurrentAd().has_value(); }));
  ads.kit.host().stepSeconds(1.5);  // the ad is 2 s of unscaled time; scaled time stands still
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  const double scaledAtClose = engine::Time::preciseTime();
  ASSERT_TRUE(ads.RunUntil([] { return engine::Time::timeScale() == 1.0f; }));
  ASSERT_TRUE(ads.RunUntil([this] { return ctrl->canShowIS; }, 1200));
  EXPECT_GE(engine::Time::preciseUnscaledTime() - scaledAtClose, 15.0);
}

// Loading still works with these settings; it is the show of a ready interstitial that fails every
// time.
sdk::mediation::SimulationSettings ShowsFail() {
  auto s = FixedSettings();
  s.interstitialShowFailRate = 1.0f;
  return s;
}

class AdCtrlFailingShowsTest : public AdCtrlTest {
 protected:
  AdCtrlFailingShowsTest() : AdCtrlTest(ShowsFail()) {}
};

// A failed show runs close rather than error, which is kept for an ad that isn't ready. A caller
// waiting on close to continue is not left hanging.
TEST_F(AdCtrlFailingShowsTest, AReadyInterstitialThatFailsToShowStillLetsTheFlowGoOn) {
  MakeInterstitialReady();
  ctrl->ShowInterstitial(Note("close"), Note("error"));
  ASSERT_TRUE(ads.RunUntil([this] { return !journal.empty(); }));
  EXPECT_EQ(journal, (std::vector<std::string>{"close"}));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  ads.kit.host().step(30);
  EXPECT_EQ(journal, (std::vector<std::string>{"close"})) << "once";
}

// Only the plain kit is set up here, with no mediation harness. The first two calls run their
// failure callbacks at once; the calls after them, banners included, must return without adding to
// the journal.
TEST(AdCtrlLookupTest, WithoutARegistryTheScreensGetTheirFailureContinuations) {
  kit_test::KitHarness kit;
  AdCtrl* ctrl = kit.host().scene().createGameObject("AdCtrl")->addComponent<AdCtrl>();
  kit.host().step();
  std::vector<std::string> journal;
  ctrl->ShowVideoAds([&] { journal.push_back("success"); }, [&] { journal.push_back("fail"); });
  ctrl->ShowInterstitial([&] { journal.push_back("close"); }, [&] { journal.push_back("error"); });
  ctrl->ShowVideoAds();
  ctrl->ShowInterstitial();
  ctrl->LoadBannerAds();
  ctrl->ShowBanner();
  ctrl->HideBanner();
  EXPECT_EQ(journal, (std::vector<std::string>{"fail", "error"}));
}

}  // namespace
