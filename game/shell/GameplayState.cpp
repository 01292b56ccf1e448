/*
 * Gives the state names that Launch writes to the event log; a number outside the enum yields
 * "Unknown".
 */
#include "game/shell/GameplayState.h"

const char* GameplayStateName(GameplayState state) {
  switch (state) {
    case GameplayState::Init: return "Init";
    case GameplayState::Play: return "Play";
    case GameplayState::Win: return "Win";
    case GameplayState::Lose: return "Lose";
    case GameplayState::HalfTime: return "HalfTime";
  }
  return "Unknown";
}
