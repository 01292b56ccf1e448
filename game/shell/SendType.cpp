/*
 * Maps each message kind to a fixed text for the events log; the results are string literals, so
 * the pointer stays valid for the whole run.
 */
#include "game/shell/SendType.h"

const char* SendTypeName(SendType type) {
  switch (type) {
    case SendType::LoadingProgress: return "LoadingProgress";
    case SendType::LangChange: return "LangChange";
    case SendType::Lose: return "Lose";
    case SendType::Win: return "Win";
    case SendType::Init: return "Init";
    case SendType::Play: return "Play";
    case SendType::HalfTime: return "HalfTime";
    case SendType::HalfTimeReturn: return "HalfTimeReturn";
    case SendType::Continue: return "Continue";
    case SendType::ResetResource: return "ResetResource";
  }
  // Reached only by a value outside the enum, such as 0.
  return "Unknown";
}
