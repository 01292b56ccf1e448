#include "game/shell/MainScene.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/RunOutcome.h"
#include "game/GameTypes.h"

void BuildMainScene(engine::Scene&) {
  RegisterGameTypes();
  auto scene = engine::Resources::LoadTemplate("Scenes/Main");
  if (!scene) {
    // Without it there is no screen to press and nothing to play: the run ends rather than idles.
    engine::RunOutcome::Fatal("The main scene template Scenes/Main is missing or broken; the game cannot start");
    return;
  }
  engine::InstantiateScene(*scene);
}
