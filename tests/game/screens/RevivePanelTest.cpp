// The revive panel inside the real HUD: what a kill shows, the rewarded video's two outcomes, and
// the way home.
#include "game/screens/RevivePanelProxy.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SongCtrl.h"
#include "game/screens/HudScene.h"
#include "game/shell/Send.h"
#include "game/support/BusProbe.h"
#include "game/world/sharks/SharkCtrl.h"

namespace {

using sdk::mediation::Mediation;

// The advert settings pass through the constructor because HudScene is built from them before the
// body runs; only then is there a hud to take the panel from. The probe listens from that point,
// so continues.heard counts over the whole test.
class RevivePanelTest : public testing::Test, public test::HudScene {
 protected:
  explicit RevivePanelTest(const sdk::mediation::SimulationSettings& ads = test::HudAdSettings())
      : test::HudScene(ads) {
    panel = hud->_revive.get();
    continues.listen(SendType::Continue);
  }

  static void Kill() { Send::SendMsg(SendType::Lose, EmptyArgs()); }
  // Returned by reference so a test can set the count as well as read it: 0 is a match with its
  // revive unused, 1 is one where it is spent.
  static int& ReviveCount() { return SharkCtrl::Instance()->_ReviveCount; }
  [[nodiscard]] float PanelScale() const { return panel->transform().localScale().x; }

  RevivePanelProxy* panel = nullptr;
  test::BusProbe continues{"continue"};
};

TEST_F(RevivePanelTest, AFirstKillOffersTheReviveAtOnceAndTheWayHomeTwoSecondsLater) {
  ASSERT_NE(panel, nullptr);
  Killer("Bruce", engine::Color::red());
  ReviveCount() = 0;
  Kill();
  EXPECT_TRUE(Shown(hud->_revive));
  EXPECT_TRUE(Shown(panel->_reviveBtn));
  EXPECT_FALSE(Shown(panel->_homeBtn));
  EXPECT_EQ(panel->_name->text, "Bruce");
  EXPECT_EQ(panel->_name->color, engine::Color::red());

  // 1.95 seconds without the button and 2.05 with it bracket the two-second delay; another 0.12
  // covers its growth to full size.
  host->stepSeconds(1.95);
  EXPECT_FALSE(Shown(panel->_homeBtn));
  host->stepSeconds(0.1);
  EXPECT_TRUE(Shown(panel->_homeBtn));
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(panel->_homeBtn->transform().localScale().x, 1);
  EXPECT_TRUE(Shown(panel->_reviveBtn));
}

TEST_F(RevivePanelTest, AKillAfterAReviveNamesThisKillerAndOffersOnlyTheWayHome) {
  Killer("Bruce", engine::Color::red());
  Kill();
  ReviveCount() = 1;  // revived since
  const engine::Color teal{0.1f, 0.8f, 0.7f, 1};
  Killer("Mako", teal);
  // No frame is stepped after this kill, so the way home must be there at full size at once, with
  // neither the wait nor the growth of a first kill.
  Kill();
  EXPECT_FALSE(Shown(panel->_reviveBtn));
  EXPECT_TRUE(Shown(panel->_homeBtn));
  EXPECT_FLOAT_EQ(panel->_homeBtn->transform().localScale().x, 1);
  EXPECT_EQ(panel->_name->text, "Mako");
  EXPECT_EQ(panel->_name->color, teal);
}

TEST_F(RevivePanelTest, AfterAReviveHomeTakesTheReviveButtonsPlaceAndTheBoxClosesUnderIt) {
  auto* box = panel->_box.get();
  ASSERT_NE(box, nullptr);
  auto rectOf = [](const engine::Button& b) { return dynamic_cast<engine::RectTransform*>(&b.transform()); };
  // The lower edge of a rect placed by its middle: at y -100 with height 80 it is -100 - 40 =
  // -140.
  auto bottom = [](const engine::RectTransform& r) { return r.anchoredPosition.y - r.sizeDelta.y * 0.5f; };
  Killer("Bruce", engine::Color::red());
  ReviveCount() = 0;
  Kill();
  host->stepSeconds(2.2);
  const float firstMargin = bottom(*rectOf(*panel->_homeBtn)) - bottom(*box);
  const float reviveY = rectOf(*panel->_reviveBtn)->anchoredPosition.y;
  const float fullHeight = box->sizeDelta.y;

  ReviveCount() = 1;  // revived since
  Kill();
  engine::RectTransform* home = rectOf(*panel->_homeBtn);
  EXPECT_FLOAT_EQ(home->anchoredPosition.y, reviveY) << "no empty stretch between the killer's name and home";
  EXPECT_FLOAT_EQ(bottom(*home) - bottom(*box), firstMargin) << "the box ends under home as it did";
  EXPECT_LT(box->sizeDelta.y, fullHeight * 0.75f);

  // Going back to a count of 0 has to give the very height and margin of the first kill; a layout
  // that shifted things from wherever they last stood would drift here.
  ReviveCount() = 0;  // a new match: both buttons again, where they were
  Kill();
  host->stepSeconds(2.2);
  EXPECT_FLOAT_EQ(box->sizeDelta.y, fullHeight);
  EXPECT_FLOAT_EQ(bottom(*rectOf(*panel->_homeBtn)) - bottom(*box), firstMargin);
}

TEST_F(RevivePanelTest, AKillLetsGoOfTheStickAndItsDragStopsSteering) {
  engine::Joystick* stick = hud->_Joystick();
  ASSERT_NE(stick, nullptr);
  auto* bg = dynamic_cast<engine::RectTransform*>(&stick->transform());
  ASSERT_NE(bg, nullptr);
  engine::PointerEventData press;
  press.pointerId = 1;
  press.position = bg->worldCenter() + engine::Vector2{40, 0};
  stick->onPointerDown(press);
  ASSERT_GT(stick->Horizontal(), 0.0f) << "the finger steers right";

  Killer("Bruce", engine::Color::red());
  Kill();
  EXPECT_FALSE(stick->isHeld());
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  // The event is reused, so it keeps pointerId 1. It now points straight up, so a drag that still
  // steered would show in Vertical().
  press.position = bg->worldCenter() + engine::Vector2{0, 40};
  stick->onDrag(press);  // the same finger, moving on under the panel
  EXPECT_EQ(stick->Vertical(), 0.0f) << "the drag under the panel steers nothing";
}

TEST_F(RevivePanelTest, HomeClicksLikeEveryOtherButton) {
  engine::AudioSource* click = SongCtrl::Instance()->_BtnSource();
  ASSERT_NE(click, nullptr);
  ASSERT_NE(click->clip, nullptr) << "the packaged click.mp3 is loaded";
  Killer("Bruce", engine::Color::red());
  Kill();
  host->stepSeconds(2.2);
  ASSERT_TRUE(Shown(panel->_homeBtn));
  // Stopped first, so that a click heard afterwards can only come from the press.
  click->Stop();
  panel->_homeBtn->Press();
  EXPECT_TRUE(click->isPlaying());
}

TEST_F(RevivePanelTest, AGrantedRewardRevivesOnceAndBringsBackThePlayButton) {
  Killer("Bruce", engine::Color::red());
  ReviveCount() = 0;
  hud->_playBtn->Press();  // the match was running
  ASSERT_FALSE(Shown(hud->_playBtn));
  // Without a video ready the press would bring up the notice and no ad, so the test waits here
  // until one is available.
  ASSERT_TRUE(StepUntil([] { return Mediation::IsRewardedVideoAvailable(); }));
  Kill();
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(PanelScale(), 1);

  panel->_reviveBtn->Press();
  EXPECT_FALSE(Shown(panel->_reviveBtn));
  ASSERT_TRUE(StepUntil([] { return Mediation::CurrentAd().has_value(); }));
  EXPECT_EQ(continues.heard, 0);
  ASSERT_TRUE(Mediation::Complete());
  ASSERT_TRUE(StepUntil([this] { return continues.heard > 0; }, 0.2));
  EXPECT_EQ(ReviveCount(), 1);
  EXPECT_TRUE(Shown(hud->_playBtn));
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(PanelScale(), 0);
  EXPECT_TRUE(Shown(hud->_revive)) << "shrunk, not hidden";
  // Two more seconds give a reward handled twice the time to show up as a second Continue or a
  // higher count.
  host->stepSeconds(2);
  EXPECT_EQ(continues.heard, 1);
  EXPECT_EQ(ReviveCount(), 1);

  // The next kill grows the panel again from nothing, with the way home only.
  Kill();
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(PanelScale(), 1);
  EXPECT_FALSE(Shown(panel->_reviveBtn));
  EXPECT_TRUE(Shown(panel->_homeBtn));
}

TEST_F(RevivePanelTest, HomeClosesTheHudAndAsksForTheResultScreen) {
  Killer("Bruce", engine::Color::red());
  Kill();
  host->stepSeconds(2.2);
  ASSERT_TRUE(Shown(panel->_homeBtn));
  panel->_homeBtn->Press();
  EXPECT_FALSE(hud->hasOpen);
  EXPECT_EQ(WindowMgr::Instance().allList.count("UIWin"), 1u);

  // The next match's HUD starts with the panel hidden and its buttons reset.
  WindowMgr::Instance().OpenWindow<UIIngame>();
  EXPECT_FALSE(Shown(hud->_revive));
  // These read each object's own flag: the panel around them is hidden, so whether they can be
  // seen would say nothing about the reset.
  EXPECT_TRUE(panel->_reviveBtn->gameObject().activeSelf());
  EXPECT_FALSE(panel->_homeBtn->gameObject().activeSelf());
  EXPECT_FALSE(panel->_noAdsShow->gameObject().activeSelf());
}

// A fill rate of 0 leaves no rewarded video to show; the other settings stay as the HUD tests have
// them.
sdk::mediation::SimulationSettings NoVideos() {
  auto s = test::HudAdSettings();
  s.rewardedFillRate = 0.0f;
  return s;
}

class RevivePanelWithoutVideosTest : public RevivePanelTest {
 protected:
  RevivePanelWithoutVideosTest() : RevivePanelTest(NoVideos()) {}
};

TEST_F(RevivePanelWithoutVideosTest, TheNoticeRisesStaysASecondAndTheReviveDoesNotComeBack) {
  Killer("Bruce", engine::Color::red());
  Kill();
  panel->_reviveBtn->Press();
  auto& notice = panel->_noAdsShow;
  EXPECT_TRUE(Shown(notice));
  EXPECT_FLOAT_EQ(notice->anchoredPosition.y, panel->_noAdsOriginY);
  // Timed from the press, the notice has risen its 200 at 0.32 seconds, still stands at 1.22 and
  // is gone at 1.37, which fits a rise of about 0.3 and a stay of one second. The last step lands
  // at 2.07, just past the wait for the way home.
  host->stepSeconds(0.32);
  EXPECT_FLOAT_EQ(notice->anchoredPosition.y, panel->_noAdsOriginY + 200);
  host->stepSeconds(0.9);
  EXPECT_TRUE(Shown(notice));
  host->stepSeconds(0.15);
  EXPECT_FALSE(Shown(notice));
  host->stepSeconds(0.7);  // two seconds after the kill
  EXPECT_FALSE(Shown(panel->_reviveBtn));
  EXPECT_TRUE(Shown(panel->_homeBtn)) << "the way home remains";
  EXPECT_EQ(continues.heard, 0);
  EXPECT_EQ(ReviveCount(), 0);
}

}  // namespace
