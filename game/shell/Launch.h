#pragma once
#include <functional>

#include "engine/tasks/Routine.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/GameplayState.h"
#include "game/shell/SingletonComponent.h"

/// The root of the game: starts the system (reference data, then the game logic), holds the
/// match state, and is the only place the match world is advanced from, and only in Play.
class Launch : public SingletonComponent<Launch> {
 public:
  bool init = false;
  bool isLose = false;
  bool isWin = false;
  GameplayState gameState = GameplayState::Init;

  /// The HUD's half-time countdown ran out.
  void HalfTime();
  /// The HUD resumes after the half-time interstitial.
  void ContinueGame();

  /// Starts a new match: derives the match's random streams from the run's seed and the
  /// match's number, then sends `Init`. Every match begins here, so that what it draws does not
  /// depend on how long the main screen, a download or the matches before it took.
  static void NewMatch();

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;

 private:
  engine::Routine InitClient();
  void InitLogic();

  void InitScene(const MsgArgs& objs);
  void StartPlay(const MsgArgs& objs);
  void Win(const MsgArgs& objs);
  void Lose(const MsgArgs& objs);
  void Continue(const MsgArgs& objs);

  /// Every state change goes through here so that the events file sees it.
  void SetState(GameplayState next);

  // The delayed switch to the result screen, made on the first win and reused.
  static inline std::function<void()> winCallback;
};
