// The result screen on the real loop: its rows, the song level it moves on, the way home, and
// the root's switch to it after a win.
#include "game/screens/UIWin.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PageReplay.h"
#include "engine/platform/Replay.h"
#include "engine/render/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/data/RefLanguage.h"
#include "game/data/SongCtrl.h"
#include "engine/assets/Resources.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/shell/Launch.h"
#include "game/shell/LocalSave.h"
#include "game/support/BusProbe.h"
#include "game/screens/ScreenSceneFixture.h"
#include "support/GameRun.h"

namespace {

// Drives the result screen on a running loop and compares what it shows and changes with a ranking
// the test has set up. The usual path is FillRanking with the player's place counted from 0, then
// a Win or Lose message or a direct OpenWindow, then checks on the screen's own fields through
// win(). The ranking is filled before the screen opens. Song level, language, time scale and
// replay are reached through static calls, so the tests that change them set them anew for each
// case or put them back.
uint32_t Rgb(engine::Color c) {
  // Clamping keeps an out-of-range channel inside its byte: 1.2 would scale to 306 and spill into
  // the neighbouring channel. Rounding rather than cutting off turns 0.5, that is 127.5, into 128.
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// What a row shows, without its style tags, and the colour it is shown in.
struct Shown {
  std::string text;
  uint32_t rgb = 0;
};

Shown Read(const engine::Text& label) {
  std::vector<engine::TextRun> runs;
  // The label's own colour goes in as the base style, packed as red, green, blue, alpha with full
  // alpha: 0xff8000 becomes 0xff8000ff. Text outside a colour tag is therefore read in the label's
  // colour.
  engine::ParseRichText(label.text, label.richText, {"", Rgb(label.color) << 8 | 0xff}, runs);
  Shown s;
  for (const engine::TextRun& r : runs) s.text += r.text;
  // The first run alone decides the colour, and the shift drops alpha again. A label without runs
  // leaves the text empty and the colour 0.
  if (!runs.empty()) s.rgb = runs.front().rgba >> 8;
  return s;
}

using test::EventsOfKind;

class UIWinTest : public test::ScreenSceneFixture {
 protected:
  // Runs before the base fixture is torn down, and also when an ASSERT has left the test early, so
  // an event log opened by one test does not stay open for the next.
  ~UIWinTest() override { engine::EventLog::Close(); }

  static UIWin* win() { return UIWin::Instance(); }
  // Needs an existing screen and an index within its rows. The pointer cast yields null for a row
  // whose transform is not a RectTransform.
  static engine::RectTransform* RowRect(int i) {
    return dynamic_cast<engine::RectTransform*>(&win()->_rankUIs[static_cast<size_t>(i)]->transform());
  }
};

TEST_F(UIWinTest, TheRowsShowTheRankingAndRiseOneAfterAnotherAFewFramesApart) {
  // Place 2 is third. The expected texts follow from it: row i holds 120 - 10 * i points, so the
  // player has 100, and the AI numbering carries on past the player's row with AI3.
  FillRanking(2);
  ASSERT_NE(win(), nullptr);
  ASSERT_EQ(win()->_rankUIs.size(), 7u);
  // Heights taken before the screen opens; each row has to be back at its own once the rise is
  // over.
  std::vector<float> restY;
  for (int i = 0; i < 7; ++i) restY.push_back(RowRect(i)->anchoredPosition.y);

  WindowMgr::Instance().OpenWindow<UIWin>();
  ASSERT_TRUE(win()->hasOpen);
  const engine::Text* first = win()->_rankUIs[0]->_rankTxt.get();
  ASSERT_NE(first, nullptr);

  const char* expected[] = {"1st - 120pts AI1", "2nd - 110pts AI2", "3rd - 100pts You", "4th - 90pts AI3",
                            "5th - 80pts AI4",  "6th - 70pts AI5",  "7th - 60pts AI6"};
  for (int i = 0; i < 7; ++i) {
    Shown s = Read(*win()->_rankUIs[static_cast<size_t>(i)]->_rankTxt);
    EXPECT_EQ(s.text, expected[i]) << "row " << i;
    EXPECT_EQ(s.rgb, Rgb(RankCtrl::Instance()->_Statistics[static_cast<size_t>(i)]->_NameColor)) << "row " << i;
  }

  // The moment each row starts to move, in unscaled seconds after the screen opened.
  std::vector<float> openY;
  // Heights right after opening, before a frame has run. A row counts as started at its first
  // difference from these.
  for (int i = 0; i < 7; ++i) openY.push_back(RowRect(i)->anchoredPosition.y);
  std::vector<double> startedAt(7, -1);
  const double openedAt = engine::Time::preciseUnscaledTime();
  // The last row is due 0.15 * 6 = 0.9 seconds after the first, so 2.5 seconds leave about 1.6 for
  // it to come to rest.
  while (engine::Time::preciseUnscaledTime() - openedAt < 2.5) {
    host.step();
    for (int i = 0; i < 7; ++i) {
      // A negative time marks a row that has not moved yet, so later frames do not overwrite the
      // first movement.
      if (startedAt[static_cast<size_t>(i)] < 0 && RowRect(i)->anchoredPosition.y != openY[static_cast<size_t>(i)]) {
        startedAt[static_cast<size_t>(i)] = engine::Time::preciseUnscaledTime() - openedAt;
      }
    }
  }
  const double frame = 1.0 / 60;
  for (int i = 0; i < 7; ++i) {
    ASSERT_GE(startedAt[static_cast<size_t>(i)], 0) << "row " << i << " never moved";
    // Starts are measured from the first row, 0.15 seconds or nine frames apart. Movement is only
    // seen after a whole step, hence the tolerance of one frame.
    EXPECT_NEAR(startedAt[static_cast<size_t>(i)], startedAt[0] + 0.15 * i, frame + 1e-4) << "row " << i;
    EXPECT_NEAR(RowRect(i)->anchoredPosition.y, restY[static_cast<size_t>(i)], 0.01f) << "row " << i;
  }
  EXPECT_LE(startedAt[0], 2 * frame);  // the first place is on its way at once
}

// The player finds its own row at a glance: in the results and in the HUD's ranking, the row
// that shows the player's record has the player's box, and a row the player leaves gets its own
// box back.
TEST_F(UIWinTest, ThePlayersOwnRowStandsOutInTheResultsAndTheRanking) {
  auto boxOf = [](const RankUIProxy& row) { return row.gameObject().getComponent<engine::Image>()->sprite; };
  auto playerBox = engine::Resources::LoadSprite("Atlas/ui/box_player");
  auto rowBox = engine::Resources::LoadSprite("Atlas/ui/box");
  ASSERT_NE(playerBox, nullptr);
  ASSERT_NE(rowBox, nullptr);
  // The order matters: row 2 wears the player's box in the first pass and has to show the plain
  // one in the second.
  for (int playerPlace : {2, 0}) {
    FillRanking(playerPlace);
    WindowMgr::Instance().OpenWindow<UIWin>();
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(boxOf(*win()->_rankUIs[static_cast<size_t>(i)]), i == playerPlace ? playerBox : rowBox)
          << "result row " << i << " with the player at " << playerPlace;
    }
    WindowMgr::Instance().CloseWindow("UIWin");
  }

  WindowMgr::Instance().OpenWindow("UIIngame");
  UIIngame* hud = UIIngame::Instance();
  ASSERT_NE(hud, nullptr);
  // With the player at 1, the middle HUD row is marked. At 5 no index of the top three matches, so
  // that row must return to the plain box, and the extra row is checked in this state.
  for (int playerPlace : {1, 5}) {
    FillRanking(playerPlace);
    hud->UpdateRank();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(boxOf(*hud->_rankUIProxies[static_cast<size_t>(i)]), i == playerPlace ? playerBox : rowBox)
          << "HUD row " << i << " with the player at " << playerPlace;
    }
  }
  EXPECT_EQ(boxOf(*hud->_PlayerRankProxies), playerBox) << "the extra row below the top three is the player's";
}

TEST_F(UIWinTest, OnlyATopThreeFinishMovesOnToTheNextSong) {
  struct Case {
    int place;
    bool advances;
  };
  // Places 2 and 3 sit on either side of the limit, and -1 matches no row index at all.
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {6, false}, {-1, false}};
  for (const Case& c : cases) {
    // Set again for each case, or the step up from an earlier top three finish would carry over.
    SongCtrl::SetLevel(4);
    FillRanking(c.place);
    WindowMgr::Instance().OpenWindow<UIWin>();
    EXPECT_EQ(SongCtrl::Level(), c.advances ? 5 : 4) << "place " << c.place;
    // The stored level must agree with the one in memory. The fallback -1 cannot be mistaken for 4
    // or 5, so a missing key fails the check.
    EXPECT_EQ(LocalSave::GetInt(SongCtrl::levelKey, -1), c.advances ? 5 : 4) << "place " << c.place;
    WindowMgr::Instance().CloseWindow<UIWin>();
  }
  // Once for every opening of the screen.
  SongCtrl::SetLevel(0);
  // Second place moves on, so two openings take the level from 0 to 1 to 2.
  FillRanking(1);
  for (int i = 0; i < 2; ++i) {
    WindowMgr::Instance().OpenWindow<UIWin>();
    WindowMgr::Instance().CloseWindow<UIWin>();
  }
  EXPECT_EQ(SongCtrl::Level(), 2);
}

TEST_F(UIWinTest, SaveReplayShowsAsItDidInTheRecordedRunSoARecordedTapFindsTheSameButton) {
  // A page's recording offered the button and moved Home aside for it: its replay, natively
  // too, must lay the screen out alike, or the recorded tap on Home lands on nothing.
  struct Case {
    const char* what;
    nlohmann::json header;
    bool shown;
  };
  // The third header lacks the key altogether, which has to count as not offered.
  const Case cases[] = {{"a page's recording", {{"save_offered", true}}, true},
                        {"a window's recording", {{"save_offered", false}}, false},
                        {"a recording from before the button", nlohmann::json::object(), false}};
  FillRanking(1);
  for (const Case& c : cases) {
    // Half a second of the screen fading in, then the right arrow, down and up.
    engine::ReplayData data;
    data.header = c.header;
    engine::ReplayFrame step;
    step.dt = 1.0 / 60;
    // Thirty empty frames of 1/60 second make the half second; the last two, 30 and 31, carry the
    // key.
    data.frames.resize(32, step);
    // All frames share this one list and pick their part by firstKey and keyCount: frame 30 takes
    // the press, frame 31 the release at index 1.
    data.keys = {{engine::KeyCode::Right, true}, {engine::KeyCode::Right, false}};
    data.frames[30].keyCount = 1;
    data.frames[31].firstKey = 1;
    data.frames[31].keyCount = 1;
    // Playback starts before the screen opens because the layout is checked straight after
    // opening, before any frame is stepped.
    engine::Replay::StartPlayback(std::move(data));
    WindowMgr::Instance().OpenWindow<UIWin>();
    ASSERT_NE(win()->_saveReplayBtn.get(), nullptr);
    const auto* home = dynamic_cast<engine::RectTransform*>(&win()->_homeBtn->transform());
    const auto* save = dynamic_cast<engine::RectTransform*>(&win()->_saveReplayBtn->transform());
    EXPECT_EQ(win()->_saveReplayBtn->gameObject().activeInHierarchy(), c.shown) << c.what;
    EXPECT_EQ(home->anchoredPosition.x, c.shown ? -260.0f : 0.0f) << c.what;
    if (c.shown) {
      // Side by side, apart, and inside the 1080 units a phone held upright keeps across.
      EXPECT_GE(save->anchoredPosition.x - save->sizeDelta.x / 2, home->anchoredPosition.x + home->sizeDelta.x / 2) << c.what;
      EXPECT_LE(save->anchoredPosition.x + save->sizeDelta.x / 2, 540.0f) << c.what;
      // With Home centred at -260, this holds for a width of up to 560, since -260 - 280 is -540.
      EXPECT_GE(home->anchoredPosition.x - home->sizeDelta.x / 2, -540.0f) << c.what;
      // Keys and pads reach it as they reach Home: the arrow goes from Home to it.
      host.step(32);
      const engine::Selectable* selected = host.engine().eventSystem().selected();
      // Without a selection the comparison fails with a readable word instead of reading through a
      // null pointer.
      EXPECT_EQ(selected ? selected->gameObject().name : "nothing", "SaveReplayBtn") << c.what;
      // A replay has no recording of its own to hand out: the press changes nothing.
      win()->_saveReplayBtn->Press();
      EXPECT_EQ(win()->_saveReplayTxt->text, "Save replay") << c.what;
    }
    WindowMgr::Instance().CloseWindow<UIWin>();
    // Ends this case's playback before the next one starts its own.
    engine::Replay::Finish();
  }
  // A window's own run writes its file with --record: nothing to offer.
  const std::string file = dir.str() + "/run.replay";
  std::string error;
  // The header value is asked of PageReplay, not written out, so the check below covers its answer
  // in a native run together with the screen's use of it.
  ASSERT_TRUE(engine::Replay::StartRecording(file, {{"save_offered", engine::PageReplay::OffersWhileRecording()}}, error))
      << error;
  WindowMgr::Instance().OpenWindow<UIWin>();
  EXPECT_FALSE(win()->_saveReplayBtn->gameObject().activeInHierarchy());
  EXPECT_EQ(dynamic_cast<engine::RectTransform*>(&win()->_homeBtn->transform())->anchoredPosition.x, 0.0f);
  WindowMgr::Instance().CloseWindow<UIWin>();
  engine::Replay::Finish();
}

TEST_F(UIWinTest, HomeResetsTheArenaThenSetsUpTheMatchWithTheMainScreenAlreadyOpen) {
  FillRanking(4);
  // Closed first, so that finding it open later can only be the work of the press.
  WindowMgr::Instance().CloseWindow<UIMain>();
  WindowMgr::Instance().OpenWindow<UIWin>();
  host.stepSeconds(0.5);  // the screen has faded in and takes presses

  std::vector<std::string> journal;
  // Both probes write to one journal, which is what makes the order between the two kinds of
  // message visible.
  test::BusProbe reset{"ResetResource", &journal};
  test::BusProbe init{"Init", &journal};
  reset.listen(SendType::ResetResource);
  init.listen(SendType::Init);
  // Both start at the opposite of what is expected, so an Init that never arrives fails the checks
  // too.
  bool mainOpenAtInit = false, winOpenAtInit = true;
  // Looks at the windows during the dispatch itself; their state after the press would not show
  // whether they had switched before Init.
  init.onHear = [&](const MsgArgs&) {
    mainOpenAtInit = IsOpen("UIMain");
    winOpenAtInit = IsOpen("UIWin");
  };
  // No frame is stepped after this, so the messages and the window switch must all happen inside
  // the press.
  win()->_homeBtn->Press();

  EXPECT_EQ(journal, (std::vector<std::string>{"ResetResource", "Init"}));
  EXPECT_TRUE(mainOpenAtInit);
  EXPECT_FALSE(winOpenAtInit);
  EXPECT_TRUE(IsOpen("UIMain"));
  EXPECT_FALSE(IsOpen("UIWin"));
  EXPECT_EQ(Launch::Instance()->gameState, GameplayState::Init);
}

TEST_F(UIWinTest, OneSecondOfUnscaledTimeAfterAWinTheHudMakesWayForTheResultScreen) {
  const std::string events = dir.str() + "/events.jsonl";
  ASSERT_TRUE(engine::EventLog::Open(events));
  EnsureHud();
  FillRanking(1);
  WindowMgr::Instance().CloseWindow<UIMain>();
  WindowMgr::Instance().OpenWindow("UIIngame");
  ASSERT_TRUE(IsOpen("UIIngame"));
  Send::SendMsg(SendType::Play, EmptyArgs());
  host.step(3);

  engine::Time::setTimeScale(0);  // scaled time stands still; the switch must not wait for it
  Send::SendMsg(SendType::Win, EmptyArgs());
  // Stops just short of the second; the 0.1 added below brings the total to 1.05 and past it.
  host.stepSeconds(0.95);
  EXPECT_TRUE(IsOpen("UIIngame"));
  EXPECT_FALSE(IsOpen("UIWin"));
  EXPECT_TRUE(EventsOfKind(events, "result").empty());
  host.stepSeconds(0.1);
  // Put back before the checks, so that a failing ASSERT cannot leave time standing still.
  engine::Time::setTimeScale(1);
  EXPECT_FALSE(IsOpen("UIIngame"));
  EXPECT_TRUE(IsOpen("UIWin"));

  std::vector<nlohmann::json> result = EventsOfKind(events, "result");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0]["outcome"], "win");
  // The event counts places from 1, so index 1 is logged as 2, with 120 - 10 = 110 points.
  EXPECT_EQ(result[0]["place"], 2);
  EXPECT_EQ(result[0]["points"], 110);
  EXPECT_EQ(result[0]["level"], 6);
  // Only the type is checked, as the test does not set up a number of kills.
  EXPECT_TRUE(result[0]["kills"].is_number_integer());
}

TEST_F(UIWinTest, AResultScreenOpenedAfterALossSaysSoAndARankingShorterThanTheRowsIsReported) {
  const std::string events = dir.str() + "/events.jsonl";
  ASSERT_TRUE(engine::EventLog::Open(events));
  FillRanking(5);
  // Drops index 6 only. The player at index 5 stays in the ranking, so the event can still report
  // place 6.
  RankCtrl::Instance()->_Statistics.resize(6);  // the last record went missing
  Send::SendMsg(SendType::Play, EmptyArgs());
  Send::SendMsg(SendType::Lose, EmptyArgs());
  // Created before the opening, because the error is expected while the screen fills its rows.
  engine::LogCapture log;
  WindowMgr::Instance().OpenWindow<UIWin>();

  EXPECT_TRUE(IsOpen("UIWin"));
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "UIWin: the ranking holds 6 entries for 7 result rows; the rest stay empty"));
  std::vector<nlohmann::json> result = EventsOfKind(events, "result");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0]["outcome"], "lose");
  EXPECT_EQ(result[0]["place"], 6);
  EXPECT_EQ(win()->_titleTxt->text, "You were eaten!");
}

TEST_F(UIWinTest, TheTitleSaysHowTheMatchEndedInEitherLanguage) {
  struct Case {
    SendType end;
    int place;  // from 0
    SystemLanguage language;
    const char* title;
  };
  // A Win message covers any match the player survives: only first place reads as a win, other
  // places name the rank, index 3 giving 4th. After a Lose the place makes no difference.
  const Case cases[] = {
      {SendType::Win, 0, SystemLanguage::English, "You Win!"},
      {SendType::Win, 3, SystemLanguage::English, "Time's up! You finished 4th"},
      {SendType::Win, 6, SystemLanguage::English, "Time's up! You finished 7th"},
      {SendType::Lose, 0, SystemLanguage::English, "You were eaten!"},
      {SendType::Lose, 6, SystemLanguage::English, "You were eaten!"},
      {SendType::Win, 0, SystemLanguage::ChineseSimplified, "你赢了！"},
      {SendType::Win, 3, SystemLanguage::ChineseSimplified, "时间到！你获得第4名"},
      {SendType::Lose, 6, SystemLanguage::ChineseSimplified, "你被吃掉了！"},
  };
  for (const Case& c : cases) {
    // Chosen before the screen opens, as the title is read right after the opening.
    RefLanguage::CurLang(c.language);
    FillRanking(c.place);
    Send::SendMsg(SendType::Play, EmptyArgs());
    Send::SendMsg(c.end, EmptyArgs());
    WindowMgr::Instance().OpenWindow<UIWin>();
    EXPECT_EQ(win()->_titleTxt->text, c.title) << "place " << c.place + 1;
    WindowMgr::Instance().CloseWindow<UIWin>();
    // Sent after closing, so the next case's Play follows an Init and not a match that has already
    // ended.
    Send::SendMsg(SendType::Init, EmptyArgs());
  }
  // Other tests here compare English texts, so the language must not stay on the last case's
  // Chinese.
  RefLanguage::CurLang(SystemLanguage::English);
}

}  // namespace
