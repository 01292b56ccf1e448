/*
 * Shows how a match ended and leads back to the main screen. Each opening fills the ranking rows
 * from RankCtrl, picks the title from Launch's state and the player's place, lays out the buttons
 * and logs the result, and only then may raise the song level. Home then resets the resources,
 * swaps the windows and starts a new match, so the ranking and match state must still be those of
 * the finished match when this window opens.
 */
#include "game/screens/UIWin.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/PageReplay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SongCtrl.h"
#include "game/screens/RankUIProxy.h"
#include "game/shell/ObjectPool.h"
#include "game/screens/UIMain.h"
#include "game/shell/Launch.h"
#include "game/shell/Send.h"
#include "game/shell/Util.h"
#include "game/shell/WindowMgr.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"

void UIWin::InitCtrl() {
  BaseWindowWrapper<UIWin>::InitCtrl();
  if (engine::Button* b = _homeBtn.get()) b->onClick.AddListener([this] { Home(); });
  if (engine::Button* b = _saveReplayBtn.get()) b->onClick.AddListener([this] { SaveReplay(); });
}

void UIWin::OnPreOpen() {
  BaseWindowWrapper<UIWin>::OnPreOpen();
  RankCtrl* rank = RankCtrl::Instance();
  const auto& statistics = rank->_Statistics;
  if (statistics.size() < _rankUIs.size()) {
    engine::Log::Error(fmt::format("UIWin: the ranking holds {0} entries for {1} result rows; the rest stay empty",
                                   statistics.size(), _rankUIs.size()));
  }
  // Stops at the shorter of the two lists: with 5 records and 8 rows, rows 0 to 4 are filled and
  // the other three are not touched. A null row or record is skipped without shifting the places
  // after it.
  for (size_t i = 0; i < _rankUIs.size() && i < statistics.size(); ++i) {
    RankUIProxy* row = _rankUIs[i].get();
    const SharkStatistics* record = statistics[i].get();
    if (row && record) row->SetText2(*record, static_cast<int>(i));
  }
  SetTitle();
  ShowSaveReplay();
  WriteResultEvent();
  // Comes after WriteResultEvent, so that the event carries the level of the song just played: at
  // level 4 it logs 4, and only then is 5 passed to SetLevel.
  if (rank->IsPlayerOnTop()) SongCtrl::SetLevel(SongCtrl::Level() + 1);
}

void UIWin::SetTitle() {
  const Launch* launch = Launch::Instance();
  // PlayerIndex counts from 0 and places from 1, so index 1 is place 2 and reads order[1] below. A
  // place outside the label table falls through to the plain "Time's up!".
  const int place = RankCtrl::Instance()->PlayerIndex() + 1;
  if (!launch || launch->gameState != GameplayState::Win) {
    // The result screen opens in Lose only from the revive panel's way home: the player was eaten.
    Util::SetText(_titleTxt.get(), "You were eaten!");
  } else if (place == 1) {
    Util::SetText(_titleTxt.get(), "You Win!");
  } else if (place >= 2 && place <= static_cast<int>(RankUIProxy::order.size())) {
    const char* label = RankUIProxy::order[static_cast<size_t>(place - 1)];
    Util::SetText(_titleTxt.get(), "Time's up! You finished {0}", {RefLanguage::GetValue(label)});
  } else {
    Util::SetText(_titleTxt.get(), "Time's up!");
  }
}

// Decides at each opening whether the replay button shows. When it does, home sits at -260 and
// save at 260, their anchors 520 apart; when it does not, home goes back to 0, undoing the shift
// of an earlier opening. The label is set again too, since SaveReplay may have changed it.
void UIWin::ShowSaveReplay() {
  // Side by side when both show: the pair is 1000 units wide, inside the 1080 a phone held
  // upright keeps across.
  constexpr float kApart = 260;
  engine::Button* save = _saveReplayBtn.get();
  const bool offered = save && engine::PageReplay::Offered();
  if (save) save->gameObject().setActive(offered);
  Util::SetText(_saveReplayTxt.get(), "Save replay");
  if (auto* home = _homeBtn.get() ? dynamic_cast<engine::RectTransform*>(&_homeBtn->transform()) : nullptr) {
    home->anchoredPosition.x = offered ? -kApart : 0;
  }
  if (auto* rect = save ? dynamic_cast<engine::RectTransform*>(&save->transform()) : nullptr) {
    rect->anchoredPosition.x = kApart;
  }
}

void UIWin::SaveReplay() {
  // The label changes only when Save reports success; otherwise it keeps its text.
  if (engine::PageReplay::Save()) Util::SetText(_saveReplayTxt.get(), "Replay saved");
}

void UIWin::WriteResultEvent() {
  // Leaves before anything is gathered when no log is kept. Past this point a missing player
  // record or shark is logged as 0, and a missing Launch counts as a loss.
  if (!engine::EventLog::enabled()) return;
  RankCtrl* rank = RankCtrl::Instance();
  const SharkStatistics* player = rank->_PlayerStatistic.get();
  const SharkProxy* shark = SharkCtrl::Instance()->_SharkProxy.get();
  const Launch* launch = Launch::Instance();
  const bool won = launch && launch->gameState == GameplayState::Win;
  // How many objects each pool key has made so far: the pool's high-water marks.
  engine::EventLog::Fields pool = engine::EventLog::Fields::object();
  if (ObjectPool* objects = ObjectPool::Instance.get()) {
    for (const auto& [key, info] : objects->objectDic) pool[key] = info.created;
  }
  engine::EventLog::Write("result", {{"outcome", won ? "win" : "lose"},
                                     {"place", rank->PlayerIndex() + 1},
                                     {"points", player ? player->_Point : 0},
                                     {"kills", shark ? shark->_Kill : 0},
                                     {"level", player ? player->_Level : 0},
                                     {"song_level", SongCtrl::Level()},
                                     {"objects", static_cast<int64_t>(engine::Engine::Get().scene().objectCount())},
                                     {"pool", std::move(pool)}});
}

void UIWin::Home() {
  Send::SendMsg(SendType::ResetResource, EmptyArgs());
  WindowMgr::Instance().CloseWindow<UIWin>();
  WindowMgr::Instance().OpenWindow<UIMain>();
  // Comes last: it sends Init, which puts Launch back into the Init state, while SetTitle needs
  // the finished match's state.
  Launch::NewMatch();
}
