// The HUD on the real scene: what each opening resets, the clock and kill texts, the live rank
// panel and its extra row, the half-time countdown and break, and the sharks' label and markers.
#include "game/screens/UIIngame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdCtrl.h"
#include "game/screens/MarkerLayer.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/screens/NameUIProxy.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"
#include "game/support/BusProbe.h"
#include "game/world/CameraCtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/screens/HudScene.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using sdk::mediation::Mediation;

// The break's timings are measured as differences between two calls, so just the distance matters
// and not where the clock starts. The checks on it allow a few hundredths of a second, because the
// scene moves on in whole steps and an event is seen at the end of the step it falls in.
double Now() { return engine::Time::preciseUnscaledTime(); }

// The HUD scene is a second base beside the gtest one, which lets HalfTimeTest below build the
// same scene from its own ad settings. The tests get the HUD as hud and the player's record as
// player from it, and drive time by stepping host.
class UIIngameTest : public testing::Test, public test::HudScene {
 protected:
  using test::HudScene::HudScene;
  static GameplayState State() { return Launch::Instance()->gameState; }
};

TEST_F(UIIngameTest, EveryOpeningStartsTheMatchDisplayAfresh) {
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->hasOpen);
  EXPECT_EQ(WindowMgr::Instance().uiType, UIType::Ingame);
  EXPECT_TRUE(Shown(hud->_playBtn));
  EXPECT_EQ(hud->_killTxt->text, "Kills:0");
  // The array holds the visibility as it was when the list was built, before anything is pressed.
  // The loop below therefore reports on the first opening alone, and names each panel that should
  // have been hidden.
  const std::pair<const char*, bool> hidden[] = {
      {"countdown", Shown(hud->_halfTimeRect)},   {"break", Shown(hud->_halfTimePanel)},
      {"notice", Shown(hud->_30sRemainPanel)},    {"final seconds", Shown(hud->_30sRemainTxt)},
      {"revive panel", Shown(hud->_revive)},
  };
  for (auto [what, shown] : hidden) EXPECT_FALSE(shown) << what;

  // The first match leaves its traces: play pressed, kills, the notice and the final seconds.
  test::BusProbe play{"play"};
  // The probe has to listen before the button is pressed, or it would miss the message the press
  // sends. Counting exactly one also catches a button wired twice.
  play.listen(SendType::Play);
  hud->_playBtn->Press();
  EXPECT_EQ(play.heard, 1);
  EXPECT_EQ(State(), GameplayState::Play);
  EXPECT_FALSE(Shown(hud->_playBtn));
  hud->SetKill(3);
  EXPECT_EQ(hud->_killTxt->text, "Kills:3");
  hud->Show30sRemain();
  // The half second is cut off and not rounded: 2.5 reads as 00:02.
  hud->Set3sRemaining(2.5f);
  EXPECT_TRUE(Shown(hud->_30sRemainPanel));
  EXPECT_TRUE(Shown(hud->_30sRemainTxt));
  EXPECT_EQ(hud->_30sRemainTxt->text, "00:02");
  // The player gets no points here while six rivals get 10 or more, which pushes it below third
  // place and opens the extra row. That gives the next opening something to take back.
  Points({{"Bruce", 200}, {"Mako", 150}, {"Tiger", 120}, {"Reef", 80}, {"Nurse", 50}, {"Lemon", 10}});
  EXPECT_TRUE(Shown(hud->_PlayerRankProxies));

  // The next match opens with the player first: no extra row.
  for (auto& record : RankCtrl::Instance()->_Statistics) record->_Point = record.get() == player ? 10 : 0;
  // The points above were written straight into the records, without a call to Points or
  // UpdateRank. The row text expected below can thus come just from closing and reopening the
  // window, which has to bring both the order and the rows up to date.
  WindowMgr::Instance().CloseWindow<UIIngame>();
  WindowMgr::Instance().OpenWindow<UIIngame>();
  EXPECT_FALSE(Shown(hud->_PlayerRankProxies));
  EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 10pts You");
  EXPECT_TRUE(Shown(hud->_playBtn));
  EXPECT_FALSE(Shown(hud->_30sRemainPanel));
  EXPECT_FALSE(Shown(hud->_30sRemainTxt));
  EXPECT_EQ(hud->_killTxt->text, "Kills:0");
}

TEST_F(UIIngameTest, TheSidePanelsSlideInOneAfterAnother) {
  // These checks must come before the first step of the test: the opening puts the panels at their
  // hidden places at once, and any step would start to move them.
  for (size_t i = 0; i < hud->_leftRect.size(); ++i) EXPECT_FLOAT_EQ(X(hud->_leftRect[i]), hud->_leftHidePos[i]);
  for (size_t i = 0; i < hud->_rightRect.size(); ++i) EXPECT_FLOAT_EQ(X(hud->_rightRect[i]), hud->_rightHidePos[i]);
  // The checks below index the fourth right panel, the one of the extra row, so a shorter list has
  // to stop the test here.
  ASSERT_GE(hud->_rightRect.size(), 4u);

  // At 0.12 s the first slide is finished, the second has been moving for about 0.02 s, and the
  // fourth still waits for its start at 0.3 s. A longer or shorter step would no longer tell these
  // three states apart.
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(X(hud->_leftRect[0]), hud->_leftShowPos[0]);
  EXPECT_NE(X(hud->_leftRect[1]), hud->_leftShowPos[1]) << "the second panel starts 0.1 s later";
  EXPECT_FLOAT_EQ(X(hud->_rightRect[3]), hud->_rightHidePos[3]) << "the fourth starts after 0.3 s";

  // This makes 0.44 s in all. The fourth panel has had 0.14 s since its start, more than the 0.12
  // s in which the first one arrived.
  host->stepSeconds(0.32);
  for (size_t i = 0; i < hud->_leftRect.size(); ++i) EXPECT_FLOAT_EQ(X(hud->_leftRect[i]), hud->_leftShowPos[i]);
  // The extra row's panel too, although the player is first and it slid out at the opening.
  for (size_t i = 0; i < hud->_rightRect.size(); ++i) EXPECT_FLOAT_EQ(X(hud->_rightRect[i]), hud->_rightShowPos[i]);
  EXPECT_FALSE(hud->_IsExtraRankOpen);
}

TEST_F(UIIngameTest, TheClockShowsWholeMinutesAndTheSecondsPart) {
  // Seconds are cut down, as 59.2 gives 00:59, yet a value a hair under a whole second counts as
  // that second: 74.99999 gives 01:15, where a bare cut would give 01:14. Minutes do not roll over
  // into hours, so 6000 seconds read 100:00.
  const std::pair<float, const char*> cases[] = {
      {120, "02:00"}, {75, "01:15"},  {59.2f, "00:59"}, {74.99999f, "01:15"}, {0.4f, "00:00"},
      {3599, "59:59"}, {6000, "100:00"}, {-0.02f, "00:00"},  // past the end the clock stays at zero
  };
  for (auto [seconds, text] : cases) {
    hud->SetTime(seconds);
    EXPECT_EQ(hud->_timeTxt->text, text) << seconds;
  }
  EXPECT_FALSE(Shown(hud->_30sRemainTxt));
  // The final seconds are cut down like the clock: 2.98 reads 00:02 and not 00:03.
  hud->Set3sRemaining(2.98f);
  EXPECT_TRUE(Shown(hud->_30sRemainTxt)) << "the final seconds show on first use";
  EXPECT_EQ(hud->_30sRemainTxt->text, "00:02");
}

TEST_F(UIIngameTest, TheExtraRowSlidesInBelowThirdPlaceAndOutAboveIt) {
  host->stepSeconds(0.5);  // the opening's slides are over
  // Index 3 on the right is the panel that carries the extra row. Its two stored places are kept
  // here to compare with after each slide.
  const float shown = hud->_rightShowPos[3];
  const float hidden = hud->_rightHidePos[3];
  auto& extra = hud->_PlayerRankProxies;

  Points({{"Bruce", 200}, {"Mako", 150}, {"Tiger", 120}, {"You", 90}, {"Reef", 80}, {"Nurse", 50}, {"Lemon", 10}});
  EXPECT_TRUE(hud->_IsExtraRankOpen);
  EXPECT_TRUE(Shown(extra));
  EXPECT_EQ(TextOf(extra), "4 - 90pts You");
  EXPECT_EQ(extra->_rankTxt->color, player->_NameColor);
  EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 200pts Bruce");
  EXPECT_EQ(TextOf(hud->_rankUIProxies[1]), "2 - 150pts Mako");
  EXPECT_EQ(TextOf(hud->_rankUIProxies[2]), "3 - 120pts Tiger");
  EXPECT_EQ(hud->_rankUIProxies[0]->_rankTxt->color, RankCtrl::Instance()->_Statistics[0]->_NameColor);

  // Back in third: the panel slides out and the row keeps its last text.
  Points({{"You", 130}});
  // The flag turns at once while the panel still needs its slide. With 130 points the player
  // stands behind Bruce's 200 and Mako's 150 and ahead of Tiger's 120, so it is third and an
  // ordinary row shows it.
  EXPECT_FALSE(hud->_IsExtraRankOpen);
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(X(hud->_rightRect[3]), hidden);
  EXPECT_TRUE(Shown(extra));
  EXPECT_EQ(TextOf(extra), "4 - 90pts You");
  EXPECT_EQ(TextOf(hud->_rankUIProxies[2]), "3 - 130pts You");

  // Down to fifth: it slides in once; a re-sort on the way does not start the slide over.
  Points({{"You", 60}});
  // The two steps around the re-sort add up to 0.11 s, just enough for one slide. Had the re-sort
  // begun the slide anew, it would have run for 0.06 s and the panel would still be short of its
  // place. Nurse's 55 stays under the player's 60, so the place is fifth both times.
  host->stepSeconds(0.05);
  Points({{"Nurse", 55}});
  host->stepSeconds(0.06);
  EXPECT_FLOAT_EQ(X(hud->_rightRect[3]), shown);
  EXPECT_EQ(TextOf(extra), "5 - 60pts You");
}

TEST_F(UIIngameTest, EqualPointsKeepTheirOrderInTheRows) {
  // The list starts You, Bruce, Mako, Tiger, Reef, Nurse, Lemon.
  Points({{"You", 20}, {"Bruce", 50}, {"Mako", 50}, {"Tiger", 50}, {"Reef", 50}});
  // The four sharks with 50 points stand in the order of the starting list, and the player follows
  // them in fifth place with 20. An unstable sort could mix the four and make rows jump between
  // frames though no points changed.
  EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 50pts Bruce");
  EXPECT_EQ(TextOf(hud->_rankUIProxies[1]), "2 - 50pts Mako");
  EXPECT_EQ(TextOf(hud->_rankUIProxies[2]), "3 - 50pts Tiger");
  EXPECT_EQ(TextOf(hud->_PlayerRankProxies), "5 - 20pts You");
  // Lemon catches up with the four ahead: it passes the player, not the sharks it only equals.
  Points({{"Lemon", 50}});
  EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 50pts Bruce");
  EXPECT_EQ(TextOf(hud->_PlayerRankProxies), "6 - 20pts You");
  // Index 4 is the fifth place, right behind Bruce, Mako, Tiger and Reef. A tie is settled by the
  // order the list had before this sort, so the order left by one sort is the starting point of
  // the next.
  EXPECT_EQ(RankCtrl::Instance()->_Statistics[4]->_Name, "Lemon");
}

TEST_F(UIIngameTest, ARowShowsWhatItsRecordNowHoldsThoughRecordAndPlaceStayTheSame) {
  Points({{"Bruce", 200}, {"Mako", 150}, {"Tiger", 120}});
  ASSERT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 200pts Bruce");
  // This is Bruce's record. It is held by pointer because the test changes it in place, and
  // neither the pointer nor its place in the list differs afterwards.
  SharkStatistics* first = RankCtrl::Instance()->_Statistics[0].get();
  // The same record in the same place, with another name (as a new match names it) and then
  // with other points.
  first->_Name = "Hammer";
  // UpdateRank is called directly, with no re-sort before it. A row that skipped its text because
  // it still has the same record at the same place would go on showing Bruce; what has to be
  // compared is the name and points it last wrote.
  hud->UpdateRank();
  EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 200pts Hammer");
  first->_Point = 210;
  hud->UpdateRank();
  EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), "1 - 210pts Hammer");
  // Two records that swap places swap rows.
  Points({{"Tiger", 160}});
  // Tiger's 160 passes Mako's 150 but not the 210 of the first record, so rows two and three trade
  // their contents and row one stays.
  EXPECT_EQ(TextOf(hud->_rankUIProxies[1]), "2 - 160pts Tiger");
  EXPECT_EQ(TextOf(hud->_rankUIProxies[2]), "3 - 150pts Mako");
}

TEST_F(UIIngameTest, EachReSortWritesTheRankingToTheEventsFile) {
  const std::string file = (dir.path() / "events.jsonl").string();
  ASSERT_TRUE(engine::EventLog::Open(file));
  Points({{"Mako", 40}, {"You", 30}});
  // The log is closed before it is read, so that no line is still waiting in a buffer when the
  // file is opened below.
  engine::EventLog::Close();

  std::ifstream in(file);
  std::string line, last;
  // The file may hold other kinds of event and more than one ranking, so the loop keeps the latest
  // rank line. It is the one that shows the state after the points were set.
  while (std::getline(in, line)) {
    if (nlohmann::json::parse(line)["kind"] == "rank") last = line;
  }
  ASSERT_FALSE(last.empty());
  const nlohmann::json rows = nlohmann::json::parse(last)["rows"];
  ASSERT_EQ(rows.size(), 7u);
  // The whole object is compared, so a missing or additional field fails as well as a wrong value.
  // The slot belongs to the shark and not to its place: Mako leads here and still has slot 2. The
  // sharks given no points follow in their starting order, from Bruce to Lemon.
  EXPECT_EQ(rows[0], (nlohmann::json{{"name", "Mako"}, {"points", 40}, {"level", 1}, {"ai", true}, {"slot", 2}}));
  EXPECT_EQ(rows[1], (nlohmann::json{{"name", "You"}, {"points", 30}, {"level", 1}, {"ai", false}, {"slot", 0}}));
  EXPECT_EQ(rows[2]["name"], "Bruce");
  EXPECT_EQ(rows[6]["name"], "Lemon");
}

// How the interstitial of the break ends.
enum class BreakAd { NoneReady, Closed, FailsToShow };

// The text serves both as the suffix of the test names and as the printed parameter. Gtest accepts
// letters, digits and underscores in such a suffix, and each case needs a name of its own.
const char* Name(BreakAd ad) {
  switch (ad) {
    case BreakAd::NoneReady: return "NoneReady";
    case BreakAd::Closed: return "Closed";
    case BreakAd::FailsToShow: return "FailsToShow";
  }
  return "?";
}
// Gtest finds this function by the argument's type, which is why it stands in the enum's
// namespace. Without it a failure would show the parameter as a bare value.
void PrintTo(BreakAd ad, std::ostream* out) { *out << Name(ad); }

class HalfTimeTest : public testing::TestWithParam<BreakAd>, public test::HudScene {
 protected:
  // The parameter is already set when gtest constructs a test, so it can shape the scene itself.
  // Settings is static because it runs before the HudScene base exists.
  HalfTimeTest() : test::HudScene(Settings(GetParam())) {}
  static sdk::mediation::SimulationSettings Settings(BreakAd ad) {
    auto s = test::HudAdSettings();
    // A rate of 1 makes each attempt to show an interstitial fail. Loading is left as it was, so
    // the ad still becomes ready and the break reaches the failing show, a different path from
    // having no ad at all.
    if (ad == BreakAd::FailsToShow) s.interstitialShowFailRate = 1.0f;
    return s;
  }
  static GameplayState State() { return Launch::Instance()->gameState; }
};

TEST_P(HalfTimeTest, CountsFiveToZeroThenBreaksUntilOneSecondAfterTheAd) {
  // The ad is loaded and ready before the clock starts, so that waiting for it takes no part in
  // the measured five seconds. In the NoneReady case no load is asked for here, and the break
  // begins with nothing to show.
  if (GetParam() != BreakAd::NoneReady) {
    AdCtrl::Instance()->LoadInterstitial();
    ASSERT_TRUE(StepUntil([] { return Mediation::IsInterstitialReady(); }));
  }
  const double start = Now();
  hud->ShowPrepareHalfTime();
  EXPECT_TRUE(Shown(hud->_halfTimeRect));
  EXPECT_FLOAT_EQ(X(hud->_halfTimeRect), -350);
  EXPECT_EQ(hud->_halfTimePrepareTxt->text, "5");
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(X(hud->_halfTimeRect), -50);

  std::vector<std::string> digits{"5"};
  bool breakBeforeZero = false;
  // The six-second limit ends the loop if the break never comes, and the state check below then
  // reports it. A digit is noted when the text differs from the last one noted, so many steps with
  // the same digit add one entry; the list starts with 5 to have something to compare with.
  while (State() != GameplayState::HalfTime && Now() - start < 6) {
    host->step();
    const std::string& text = hud->_halfTimePrepareTxt->text;
    if (text != digits.back()) digits.push_back(text);
    if (text != "0" && Shown(hud->_halfTimePanel)) breakBeforeZero = true;
  }
  EXPECT_EQ(digits, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_FALSE(breakBeforeZero);
  ASSERT_EQ(State(), GameplayState::HalfTime);
  EXPECT_NEAR(Now() - start, 5.0, 0.05);
  EXPECT_TRUE(Shown(hud->_halfTimePanel));

  // The match resumes one second after the ad is over, or after it could not be shown.
  double over = Now();
  // With no ad shown, the second before the match resumes runs from the start of the break, as set
  // above. With a shown ad it runs from the close, so the time is taken again there. The half
  // second of playing first proves that the match waits while the ad is up.
  if (GetParam() == BreakAd::Closed) {
    ASSERT_TRUE(StepUntil([] { return Mediation::CurrentAd().has_value(); }));
    host->stepSeconds(0.5);
    EXPECT_EQ(State(), GameplayState::HalfTime);
    ASSERT_TRUE(Mediation::Close());
    over = Now();
  }
  host->stepSeconds(0.3);
  EXPECT_FLOAT_EQ(hud->_halfTimePanel->localScale().x, 1);
  EXPECT_FLOAT_EQ(X(hud->_halfTimeRect), -350);
  // Steps up to 0.95 s after the end of the ad, whatever has already passed: after the 0.3 s
  // above, about 0.65 s are left. The match must still be paused here and resume shortly after,
  // which pins the delay from both sides.
  host->stepSeconds(0.95 - (Now() - over));
  EXPECT_EQ(State(), GameplayState::HalfTime);
  ASSERT_TRUE(StepUntil([] { return State() == GameplayState::Play; }, 0.3));
  EXPECT_NEAR(Now() - over, 1.0, 0.06);
  host->stepSeconds(0.25);
  EXPECT_FLOAT_EQ(hud->_halfTimePanel->localScale().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Ads, HalfTimeTest, testing::Values(BreakAd::NoneReady, BreakAd::Closed, BreakAd::FailsToShow),
                         [](const testing::TestParamInfo<BreakAd>& param) { return std::string(Name(param.param)); });

TEST_F(UIIngameTest, ALaterInterstitialDoesNotEndAnotherPause) {
  hud->ShowPrepareHalfTime();
  ASSERT_TRUE(StepUntil([] { return State() == GameplayState::HalfTime; }, 6));
  ASSERT_TRUE(StepUntil([] { return State() == GameplayState::Play; }, 1.2));  // none was ready

  // The ad controller still holds the break's close continuation; a later ad's close must not
  // resume anything.
  Launch::Instance()->HalfTime();
  ASSERT_TRUE(StepUntil([] { return Mediation::IsInterstitialReady(); }));  // the break asked for a load
  AdCtrl::Instance()->ShowInterstitial();
  ASSERT_TRUE(StepUntil([] { return Mediation::CurrentAd().has_value(); }));
  ASSERT_TRUE(Mediation::Complete());
  // The wait is longer than the one second after which a break resumes. If the old continuation
  // had run on this ad's end, the state would have turned to Play by now.
  host->stepSeconds(1.5);
  EXPECT_EQ(State(), GameplayState::HalfTime);
}

TEST_F(UIIngameTest, AKillDuringTheCountdownCancelsTheBreakAndShowsTheRevivePanel) {
  Killer("Bruce", engine::Color::red());
  hud->ShowPrepareHalfTime();
  host->stepSeconds(2);
  const std::string digit = hud->_halfTimePrepareTxt->text;
  EXPECT_NE(digit, "0");
  Send::SendMsg(SendType::Lose, EmptyArgs());
  EXPECT_TRUE(Shown(hud->_revive));

  // Together with the two seconds before, this is seven seconds, past the full five of the
  // countdown. A countdown that had gone on in the background would have changed the digit and
  // opened the break panel.
  host->stepSeconds(5);
  EXPECT_EQ(hud->_halfTimePrepareTxt->text, digit);
  EXPECT_FALSE(Shown(hud->_halfTimePanel));
  EXPECT_EQ(State(), GameplayState::Lose);
  // The countdown panel stays where it was until the next opening.
  EXPECT_TRUE(Shown(hud->_halfTimeRect));
  EXPECT_FLOAT_EQ(X(hud->_halfTimeRect), -50);
  // A revive clears it: the match goes on without a break.
  Send::SendMsg(SendType::Continue, EmptyArgs());
  EXPECT_FALSE(Shown(hud->_halfTimeRect));
  // A second countdown is begun to try the other way of clearing it: here the reopening of the
  // window must hide the panel, where above it was the revive.
  hud->ShowPrepareHalfTime();
  WindowMgr::Instance().CloseWindow<UIIngame>();
  WindowMgr::Instance().OpenWindow<UIIngame>();
  EXPECT_FALSE(Shown(hud->_halfTimeRect));
}

TEST_F(UIIngameTest, TheThirtySecondsNoticePopsUpForTwoSeconds) {
  hud->Show30sRemain();
  EXPECT_TRUE(Shown(hud->_30sRemainPanel));
  EXPECT_FLOAT_EQ(hud->_30sRemainPanel->localScale().x, 0);
  host->stepSeconds(0.12);
  EXPECT_FLOAT_EQ(hud->_30sRemainPanel->localScale().x, 1);
  // This brings the time to 1.92 s, and the next step to 2.04 s. The two seconds therefore count
  // from the call and include the pop-up itself.
  host->stepSeconds(1.8);
  EXPECT_TRUE(Shown(hud->_30sRemainPanel));
  host->stepSeconds(0.12);
  EXPECT_FALSE(Shown(hud->_30sRemainPanel));
}

TEST_F(UIIngameTest, AMarkerSitsOnTheSideOfItsSharkAndPointsAtIt) {
  SharkProxy* shark = host->scene().createGameObject("Player")->addComponent<SharkProxy>();
  // The player's shark stands off the origin, so a marker that used the target's own position in
  // place of its offset from the player would point the wrong way. The shark is also registered
  // before Init, which takes it up from SharkCtrl.
  shark->transform().setPosition({2, -1, 0});
  SharkCtrl::Instance()->_SharkProxy = shark;
  engine::GameObject* go = ObjectPool::Instance->GetObj("Gameplay/Cover");
  ASSERT_NE(go, nullptr);
  go->transform().setParent(&hud->transform(), false);
  go->setActive(true);
  auto* marker = go->getComponent<NameAIUIProxy>();
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->img && marker->nameTxt && marker->rectTrf);

  const engine::Color teal{0.1f, 0.8f, 0.7f, 1};
  marker->Init(teal, "Mako");
  EXPECT_EQ(marker->sharkProxy.get(), shark);
  EXPECT_EQ(marker->img->color, teal);
  EXPECT_EQ(marker->nameTxt->color, teal);
  EXPECT_EQ(marker->nameTxt->text, "Mako");

  struct Case {
    Vector3 offset;
    float sizeX, sizeY;
    Vector2 anchored;
  };
  // In these cases the place is the unit direction times 10, with x then held within sizeX. Offset
  // (3, 3) gives (7.07, 7.07), which a sizeX of 5 turns into (5, 7.07), while (-4, -4) with a
  // sizeX of 20 keeps both parts. Distance plays no part: 3 and 40 to the right give the same
  // place.
  const Case cases[] = {
      {{3, 0, 0}, 5, 10, {5, 0}},    {{40, 0, 0}, 5, 10, {5, 0}},       {{-7, 0, 0}, 5, 10, {-5, 0}},
      {{0, 2, 0}, 5, 10, {0, 10}},   {{0, -9, 0}, 5, 10, {0, -10}},     {{3, 3, 0}, 5, 10, {5, 7.0710678f}},
      {{3, 0, 0}, 20, 10, {10, 0}},  {{-4, -4, 0}, 20, 10, {-7.0710678f, -7.0710678f}},
  };
  engine::Transform& target = host->scene().createGameObject("AI")->transform();
  for (const Case& c : cases) {
    marker->sizeX = c.sizeX;
    marker->sizeY = c.sizeY;
    target.setPosition(shark->transform().position() + c.offset);
    marker->OnUpdate(target);
    EXPECT_NEAR(marker->rectTrf->anchoredPosition.x, c.anchored.x, 1e-4f) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(marker->rectTrf->anchoredPosition.y, c.anchored.y, 1e-4f) << c.offset.x << "," << c.offset.y;
    const Vector3 right = marker->transform().right();
    const Vector3 d = c.offset.normalized();
    EXPECT_NEAR(right.x, d.x, 1e-4f);
    EXPECT_NEAR(right.y, d.y, 1e-4f);
  }

  // On top of the player's shark it keeps its turn and sits in the middle.
  const Vector3 before = marker->transform().right();
  // The offset is now zero and has no direction to turn to, which is why the earlier turn has to
  // be kept.
  target.setPosition(shark->transform().position());
  marker->OnUpdate(target);
  EXPECT_EQ(marker->rectTrf->anchoredPosition, Vector2(0, 0));
  EXPECT_NEAR(marker->transform().right().x, before.x, 1e-5f);

  // Without the player's shark it stays where it is.
  marker->sharkProxy.reset();
  target.setPosition({50, 0, 0});
  marker->OnUpdate(target);
  EXPECT_EQ(marker->rectTrf->anchoredPosition, Vector2(0, 0));
}

TEST_F(UIIngameTest, AMarkerAimedInSeveralStepsBeforeAPictureIsPlacedAsTheLastStepsLeftIt) {
  // Two markers of the same shark: one placed at every step, one only aimed, and turned and
  // placed by the engine before the picture. Between two pictures the shark moves round the
  // player and, in the last step of some runs, lies right on it (which keeps the turn of the
  // step before).
  SharkProxy* shark = host->scene().createGameObject("Player")->addComponent<SharkProxy>();
  shark->transform().setPosition({2, -1, 0});
  SharkCtrl::Instance()->_SharkProxy = shark;
  NameAIUIProxy* markers[2] = {};
  for (NameAIUIProxy*& marker : markers) {
    engine::GameObject* go = ObjectPool::Instance->GetObj("Gameplay/Cover");
    ASSERT_NE(go, nullptr);
    go->transform().setParent(&hud->MarkerParent(), false);
    go->setActive(true);
    marker = go->getComponent<NameAIUIProxy>();
    ASSERT_NE(marker, nullptr);
    marker->Init(engine::Color::white(), "Mako");
  }
  NameAIUIProxy* every = markers[0];
  NameAIUIProxy* aimed = markers[1];
  engine::Transform& target = host->scene().createGameObject("AI")->transform();
  const Vector3 sharkAt = shark->transform().position();
  // In the second run the shark goes to (1, 1) and then onto the player. The placed marker ends in
  // the middle but still turned by 45 degrees. The aimed one must match that, so remembering the
  // last target alone is not enough: the last usable direction has to survive too.
  const std::vector<std::vector<Vector3>> pictures = {
      {{3, 0, 0}, {0, 4, 0}, {-5, -5, 0}},
      {{1, 1, 0}, {0, 0, 0}},             // on the player last: the turn of the step before stays
      {{0, 0, 0}},                        // and again, with no turn since the last picture
      {{-2, 7, 0}, {0, 0, 0}, {6, 1, 0}},
  };
  for (const auto& steps : pictures) {
    for (const Vector3& offset : steps) {
      target.setPosition(sharkAt + offset);
      every->OnUpdate(target);
      aimed->Aim(target);
    }
    // Here the aimed marker gets its turn and place, once for all the steps of the run. Both
    // markers are then compared exactly, without a tolerance.
    host->engine().prepareDraw();
    EXPECT_EQ(aimed->rectTrf->anchoredPosition, every->rectTrf->anchoredPosition) << steps.back().x;
    EXPECT_EQ(aimed->transform().localRotation(), every->transform().localRotation()) << steps.back().x;
  }
  // Two markers that were never turned would agree in all the checks above, so this makes sure
  // that there was a turn to compare.
  EXPECT_NE(aimed->transform().localRotation(), engine::Quaternion::identity()) << "the fixture turns the markers";
}

// A rectangle's extent on the screen, whatever its turn.
engine::RectTransform::Rect ScreenBounds(const engine::RectTransform& rect) {
  auto c = rect.worldCorners();
  // The extent starts at one corner and grows over the others, because after a turn no fixed
  // corner is the lowest or the leftmost. A rectangle of 4 by 2 turned by 90 degrees comes out as
  // 2 by 4.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector3& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const engine::RectTransform::Rect& a, const engine::RectTransform::Rect& b) {
  // The comparisons are strict, so rectangles that merely share an edge do not count as
  // overlapping: one from 0 to 10 and another from 10 to 20 stand apart.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Markers of rivals with the longest names, shown on the HUD's marker layer.
class MarkerCrowdTest : public UIIngameTest {
 protected:
  void SetUp() override {
    shark = host->scene().createGameObject("Player")->addComponent<SharkProxy>();
    // This has to come before AddRivals, as each marker takes up the player's shark in its Init.
    SharkCtrl::Instance()->_SharkProxy = shark;
    layer = hud->_markerLayer.get();
    ASSERT_NE(layer, nullptr);
  }
  void AddRivals(size_t count) {
    const char* names[] = {"Apocalypse", "TheAbyss", "Rostro", "ABCDEFGHIJKLMNOP", "WWWWWWWWWWWWWWWW", "Mind"};
    // The markers and targets lists grow together, so the same index means one rival in both. The
    // names repeat from the seventh rival on.
    for (size_t i = 0; i < count; ++i) {
      engine::GameObject* go = ObjectPool::Instance->GetObj("Gameplay/Cover");
      go->transform().setParent(&hud->MarkerParent(), false);
      go->setActive(true);
      markers.push_back(go->getComponent<NameAIUIProxy>());
      markers.back()->Init(engine::Color::white(), names[i % 6]);
      targets.push_back(&host->scene().createGameObject(names[i % 6])->transform());
    }
  }
  void Aim(const std::vector<Vector3>& crowd) {
    for (size_t i = 0; i < markers.size(); ++i) {
      // A crowd shorter than the list of rivals is used again from its start; it must not be
      // empty, since its size is the divisor. This places the arrows, and the names are set apart
      // later by ArrangeNames.
      targets[i]->setPosition(crowd[i % crowd.size()]);
      markers[i]->OnUpdate(*targets[i]);
    }
  }
  static engine::RectTransform& NameRect(const NameAIUIProxy* marker) {
    return *engine::RectTransform::Of(&marker->nameTxt->transform());
  }
  // Where the name would stand without a crowd: beside its arrow, on the line to its shark.
  static Vector2 Home(const NameAIUIProxy* marker) {
    const Vector3 p = marker->transform().transformPoint({marker->NameHome().x, marker->NameHome().y, 0});
    return {p.x, p.y};
  }

  SharkProxy* shark = nullptr;
  MarkerLayer* layer = nullptr;
  std::vector<NameAIUIProxy*> markers;
  std::vector<engine::Transform*> targets;
};

TEST_F(MarkerCrowdTest, MarkersLieUnderThePanelsAndNamesOfSharksInOneDirectionStayApart) {
  // Drawn in sibling order: the marker layer comes before every panel and button of the HUD.
  engine::Transform& parent = hud->MarkerParent();
  ASSERT_NE(&parent, &hud->transform());
  for (engine::Transform* above : {&hud->_playBtn->transform(), &hud->_revive->transform(),
                                   &hud->_halfTimePanel->transform(), &hud->_halfTimeRect->transform(),
                                   &hud->_30sRemainPanel->transform(), &hud->_30sRemainTxt->transform()}) {
    EXPECT_LT(parent.siblingIndex(), above->siblingIndex()) << above->gameObject().name;
  }
  AddRivals(4);
  // Sharks almost in one line, to the right, to the lower left and straight down.
  const std::vector<std::vector<Vector3>> crowds = {
      {{10, 0.2f, 0}, {12, 0.3f, 0}, {9, 0, 0}, {11, -0.1f, 0}},
      {{-8, -6, 0}, {-8.2f, -6.3f, 0}, {-7.9f, -5.8f, 0}, {-8, -6.1f, 0}},
      {{0.1f, -9, 0}, {-0.1f, -9, 0}, {0, -10, 0}, {0.2f, -8, 0}},
  };
  for (const auto& crowd : crowds) {
    Aim(crowd);
    host->step();
    layer->ArrangeNames();  // what the frame drawer does before each picture
    for (size_t i = 0; i < markers.size(); ++i) {
      EXPECT_NEAR(NameRect(markers[i]).transform().right().x, 1, 1e-4f) << "names stay upright";
      for (size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(Overlap(ScreenBounds(NameRect(markers[i])), ScreenBounds(NameRect(markers[j]))))
            << markers[i]->nameTxt->text << " covers " << markers[j]->nameTxt->text << " at " << crowd[i].x << ","
            << crowd[i].y;
      }
    }
  }
}

TEST_F(MarkerCrowdTest, SixRivalsInOneDirectionKeepTheirNamesNearTheirArrowsOrJoinedToThem) {
  AddRivals(6);
  // World corners are in screen pixels, while rectangle sizes and the layer's leaderAfter are in
  // layer units. This factor converts between them in the checks below.
  const float unit = std::fabs(hud->MarkerParent().lossyScale().y);  // screen pixels per layer unit
  struct Case {
    const char* what;
    std::vector<Vector3> crowd;
    bool notices;
  };
  const Case cases[] = {
      {"to the right", {{10, 0.2f, 0}, {12, 0.3f, 0}, {9, 0, 0}, {11, -0.1f, 0}, {10, 0.1f, 0}, {13, -0.2f, 0}}, false},
      {"up and to the right, in the final seconds",
       {{8, 3, 0}, {8.2f, 3.1f, 0}, {7.9f, 2.9f, 0}, {8, 3.05f, 0}, {8.1f, 2.95f, 0}, {7.8f, 3, 0}}, true},
      {"to the left and a little up, in the final seconds",
       {{-9, 2.5f, 0}, {-9.2f, 2.6f, 0}, {-8.8f, 2.4f, 0}, {-9, 2.55f, 0}, {-9.1f, 2.45f, 0}, {-8.9f, 2.5f, 0}}, true},
  };
  for (const Case& c : cases) {
    // Nothing hides the notices between cases, so a case without them has to stand before those
    // with them in the list.
    if (c.notices) {
      hud->Show30sRemain();
      hud->Set3sRemaining(3);
      host->stepSeconds(0.5);  // the notice has popped in
    }
    Aim(c.crowd);
    size_t homesUnderNotices = 0;
    for (const NameAIUIProxy* marker : markers) {
      const Vector2 home = Home(marker);
      const Vector2 size = NameRect(marker).size() * unit;
      const engine::RectTransform::Rect at{home.x - size.x / 2, home.y - size.y / 2, size.x, size.y};
      // Counts the names whose undisturbed place lies under the final digits. Without at least
      // one, the checks against the notice and the digits would pass even if the layer took no
      // account of them.
      homesUnderNotices += Overlap(at, ScreenBounds(*engine::RectTransform::Of(&hud->_30sRemainTxt->transform())));
    }
    if (c.notices) {
      EXPECT_GT(homesUnderNotices, 0u) << c.what << ": the crowd starts under the final digits";
    }
    layer->ArrangeNames();
    size_t lines = 0;
    for (size_t i = 0; i < markers.size(); ++i) {
      const auto name = ScreenBounds(NameRect(markers[i]));
      for (size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(Overlap(name, ScreenBounds(NameRect(markers[j])))) << c.what << ": names cover each other";
      }
      if (c.notices) {
        EXPECT_FALSE(Overlap(name, ScreenBounds(*engine::RectTransform::Of(&hud->_30sRemainPanel->transform()))))
            << c.what << ": " << markers[i]->nameTxt->text << " over the notice";
        EXPECT_FALSE(Overlap(name, ScreenBounds(*engine::RectTransform::Of(&hud->_30sRemainTxt->transform()))))
            << c.what << ": " << markers[i]->nameTxt->text << " over the final digits";
      }
      // Near its arrow, or a line from the arrow that ends at the name.
      const Vector2 center = NameRect(markers[i]).worldCenter();
      const Vector2 home = Home(markers[i]);
      const float away = (center - home).magnitude() / unit;
      const engine::Image* line = layer->LeaderOf(markers[i]);
      if (away <= layer->leaderAfter) {
        EXPECT_EQ(line, nullptr) << c.what << ": a line to a name that stands beside its arrow";
        continue;
      }
      ++lines;
      ASSERT_NE(line, nullptr) << c.what << ": " << markers[i]->nameTxt->text << " stands " << away
                               << " units from its arrow with nothing joining them";
      const auto* lineRect = engine::RectTransform::Of(&line->transform());
      // The line's left end must lie at the arrow and its right end at the name, so a line drawn
      // the other way round fails too. The rectangles are grown by two pixels on each side to
      // allow for ends that stop right at an edge.
      const Vector3 from = lineRect->transformPoint({-lineRect->size().x / 2, 0, 0});
      const Vector3 to = lineRect->transformPoint({lineRect->size().x / 2, 0, 0});
      const auto arrow = ScreenBounds(*engine::RectTransform::Of(&markers[i]->img->transform()));
      const auto grown = [&](engine::RectTransform::Rect r) {
        return engine::RectTransform::Rect{r.x - 2, r.y - 2, r.width + 4, r.height + 4};
      };
      const auto touches = [](engine::RectTransform::Rect r, Vector3 p) {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
      };
      EXPECT_TRUE(touches(grown(arrow), from)) << c.what << ": the line starts off the arrow";
      EXPECT_TRUE(touches(grown(name), to)) << c.what << ": the line ends off the name";
    }
    EXPECT_GT(lines, 0u) << c.what << ": six names in one column cannot all stand beside their arrows";
  }
  // A crowd that breaks up takes its lines away.
  Aim({{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}, {7, -7, 0}, {-7, 7, 0}});
  // The notices are taken away first, so that none of them can push a name from its arrow. With
  // the six sharks in six different directions, each name has room at home and needs no line.
  hud->_30sRemainPanel->gameObject().setActive(false);
  hud->_30sRemainTxt->gameObject().setActive(false);
  layer->ArrangeNames();
  for (const NameAIUIProxy* marker : markers) EXPECT_EQ(layer->LeaderOf(marker), nullptr) << marker->nameTxt->text;
}

TEST_F(UIIngameTest, ThePlayersLabelFollowsItsSharkWithLevelAndExperience) {
  auto* camera = host->scene().createGameObject("Camera")->addComponent<engine::Camera>();
  // The camera is registered before the label is fetched and switched on, and the label's
  // world-space canvas is then expected to hold this very camera.
  CameraCtrl::Instance()->_main = camera;
  engine::GameObject* go = ObjectPool::Instance->GetObj("Gameplay/Name");
  ASSERT_NE(go, nullptr);
  go->setActive(true);
  auto* label = go->getComponent<NameUIProxy>();
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->_Canvas(), nullptr);
  EXPECT_EQ(label->_Canvas()->renderMode, engine::RenderMode::WorldSpace);
  EXPECT_EQ(label->_Canvas()->worldCamera.get(), camera);

  label->SetLevel(12);
  EXPECT_EQ(label->_levelTxt->text, "12");
  label->SetExp(0.375f);
  EXPECT_EQ(label->_expFillImg->type, engine::Image::Type::Filled);
  EXPECT_FLOAT_EQ(label->_expFillImg->fillAmount, 0.375f);

  engine::Transform& shark = host->scene().createGameObject("Shark")->transform();
  shark.setPosition({4, -2.5f, 0});
  label->OnUpdate(shark);
  EXPECT_EQ(go->transform().position(), Vector3(4, -2.5f, 0));
}

}  // namespace
