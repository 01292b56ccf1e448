#pragma once
#include <cstdint>

/// The match state held by Launch. Only in Play does the world advance.
enum class GameplayState : int32_t {
  Init = 0,      // set up, waiting for the HUD's play button (also after a revive)
  Play = 1,      // running
  Win = 2,       // the clock ran out; the result screen follows after 1 s
  Lose = 3,      // the player's shark was eaten; the revive panel is shown
  HalfTime = 4,  // the half-time break
};

const char* GameplayStateName(GameplayState state);
