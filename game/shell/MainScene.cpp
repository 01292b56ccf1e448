/*
 * Registers the game's types, then loads the main scene template and creates its objects; without
 * the template it logs an error and creates nothing.
 */
#include "game/shell/MainScene.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"

void BuildMainScene(engine::Scene&) {
  RegisterGameTypes();
  auto scene = engine::Resources::LoadTemplate("Scenes/Main");
  if (!scene) {
    engine::Log::Error("The main scene template Scenes/Main is missing or broken");
    return;
  }
  engine::InstantiateScene(*scene);
}
