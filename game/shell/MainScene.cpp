#include "game/shell/MainScene.h"

#include "engine/core/Scene.h"
#include "game/shell/Launch.h"
#include "game/world/LevelCtrl.h"
#include "game/world/TimeCtrl.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/SharkCtrl.h"

// FIXME: becomes the "Scenes/Main" template once the resources folder loads templates.
void BuildMainScene(engine::Scene& scene) {
  scene.createGameObject("LevelCtrl")->addComponent<LevelCtrl>();
  scene.createGameObject("SharkCtrl")->addComponent<SharkCtrl>();
  scene.createGameObject("AICtrl")->addComponent<AICtrl>();
  scene.createGameObject("TimeCtrl")->addComponent<TimeCtrl>();
  scene.createGameObject("Launch")->addComponent<Launch>();
}
