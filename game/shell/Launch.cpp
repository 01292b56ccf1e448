/*
 * Starts the game and holds the match state that decides whether the world advances. After the
 * reference data has loaded, InitLogic registers the bus handlers, opens the main screen and
 * begins the first match. From then on messages such as Play, Win and Lose move the state through
 * SetState, which also adjusts pausing, the fixed steps and the event log, while update and
 * fixedUpdate do their work only in Play.
 */
#include "game/shell/Launch.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tweens.h"
#include "game/data/RefDataMgr.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/screens/UIWin.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/WindowMgr.h"
#include "game/shell/Send.h"
#include "game/shell/Util.h"
#include "game/world/LevelCtrl.h"
#include "game/world/TimeCtrl.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/SharkCtrl.h"

void Launch::awake() {
  SingletonComponent<Launch>::awake();
  Util::AddMissingComponent<CoDelegator>(&gameObject());
  engine::KeepOnSceneLoad(&gameObject());
  engine::Application::setTargetFrameRate(60);
}

void Launch::start() { CoDelegator::Coroutine(InitClient(), "InitClient"); }

void Launch::update() {
  if (gameState == GameplayState::Play) LevelCtrl::Instance()->OnUpdate();
}

void Launch::fixedUpdate() {
  // Tested once per step: if one of the calls below ends the match, those after it still run in
  // that step.
  if (gameState != GameplayState::Play) return;
  SharkCtrl::Instance()->OnUpdate();
  AICtrl::Instance()->OnUpdate();
  TimeCtrl::Instance()->OnUpdate();
}

// The bus keeps a bare pointer to this object, so each handler must be removed before it goes.
// Freshly built callbacks match the registered ones because they compare by target and method.
void Launch::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &Launch::InitScene));
  Send::UnregisterMsg(SendType::Play, BroadcastCallBack(this, &Launch::StartPlay));
  Send::UnregisterMsg(SendType::Win, BroadcastCallBack(this, &Launch::Win));
  Send::UnregisterMsg(SendType::Lose, BroadcastCallBack(this, &Launch::Lose));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &Launch::Continue));
}

engine::Routine Launch::InitClient() {
  RefDataMgr::Instance().InitBasic();
  // Waits here until the data is loaded, so no message handler or window of InitLogic runs without
  // it.
  co_await CoDelegator::Coroutine(RefDataMgr::Instance().Init(), "Init");
  InitLogic();
}

void Launch::InitLogic() {
  init = true;
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &Launch::InitScene));
  Send::RegisterMsg(SendType::Play, BroadcastCallBack(this, &Launch::StartPlay));
  Send::RegisterMsg(SendType::Win, BroadcastCallBack(this, &Launch::Win));
  Send::RegisterMsg(SendType::Lose, BroadcastCallBack(this, &Launch::Lose));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &Launch::Continue));
  WindowMgr::Instance().OpenWindow<UIMain>();
  // Must follow the registrations: Init is delivered during this call, and InitScene would
  // otherwise miss it.
  NewMatch();
}

void Launch::NewMatch() {
  // Match number 3 becomes 4 before Init goes out, so its handlers already work within the new
  // match.
  engine::Random::BeginMatch(engine::Random::matchNumber() + 1);
  Send::SendMsg(SendType::Init, EmptyArgs());
}

void Launch::InitScene(const MsgArgs&) {
  isLose = false;
  isWin = false;
  SetState(GameplayState::Init);
}

void Launch::StartPlay(const MsgArgs&) { SetState(GameplayState::Play); }

void Launch::Win(const MsgArgs&) {
  SetState(GameplayState::Win);
  if (!winCallback) {
    winCallback = [] {
      WindowMgr::Instance().CloseWindow<UIIngame>();
      WindowMgr::Instance().OpenWindow<UIWin>();
    };
  }
  // The state is Win during this second, so the world stands still, and UIWin finds that state
  // when it picks its title.
  engine::Tweens::DelayedCall(1.0f, winCallback, true);
}

void Launch::Lose(const MsgArgs&) { SetState(GameplayState::Lose); }

// Returns to Init like InitScene but without NewMatch, so the match number stays and play waits
// for the next Play message.
void Launch::Continue(const MsgArgs&) {
  isLose = false;
  isWin = false;
  SetState(GameplayState::Init);
}

void Launch::HalfTime() { SetState(GameplayState::HalfTime); }

void Launch::ContinueGame() { SetState(GameplayState::Play); }

void Launch::SetState(GameplayState next) {
  GameplayState previous = gameState;
  gameState = next;
  // The player may pause a running match (Escape, P, a pad's Start); nothing else pauses.
  engine::Engine::Get().setPauseAllowed(next == GameplayState::Play);
  // The world's physics steps count from the moment play starts or resumes: otherwise how
  // they fall on the frames would follow how long the main screen, a download or a break took.
  if (next == GameplayState::Play && previous != next) engine::Time::RestartFixedSteps();
  if (previous != next && engine::EventLog::enabled()) {
    engine::EventLog::Write("state", {{"from", GameplayStateName(previous)}, {"to", GameplayStateName(next)}});
  }
}
