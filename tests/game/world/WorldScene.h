#pragma once
// A small match world built in code for the level and fish tests: the pool over a temporary
// resources folder with plain fish templates, the player's shark, the AI controller and a camera
// whose view of the play plane is 20 by 10 units either side of its centre.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/shell/ObjectPool.h"
#include "game/world/CameraCtrl.h"
#include "game/world/WorldTypes.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace test {

class WorldScene {
 public:
  static constexpr float kViewHalfWidth = 20;
  static constexpr float kViewHalfHeight = 10;

  explicit WorldScene(uint64_t seed = 1) : host(seed) {
    RegisterWorldTypes();
    for (int kind = 0; kind <= 8; ++kind) {
      folder.write("Prefab/Gameplay/Boid" + std::to_string(kind) + ".json",
                   R"({"template": {"name": "Fish", "components": [{"type": "Boid"}, {"type": "BoidStatitics"}]}})");
    }
    pool = host.scene().createGameObject("ObjectPool")->addComponent<ObjectPool>();

    // The sharks carry their records: eating a fish credits its experience to them.
    engine::GameObject* sharkObject = host.scene().createGameObject("Shark");
    SharkStatistics* record = sharkObject->addComponent<SharkStatistics>();
    record->_isAi = false;
    shark = sharkObject->addComponent<SharkProxy>();
    shark->_statictis = record;
    SharkCtrl::Instance()->_SharkProxy = shark;
    AICtrl::Instance();

    // A 90 degree field of view at 10 units sees 10 units up and down, and twice that across.
    engine::GameObject* cam = host.scene().createGameObject("Main Camera");
    cam->transform().setLocalPosition({0, 0, -kViewHalfHeight});
    engine::Camera* main = cam->addComponent<engine::Camera>();
    main->fieldOfView = 90;
    main->aspectOverride = kViewHalfWidth / kViewHalfHeight;
    CameraCtrl::Instance()->_main = main;

    host.step();  // a frame has passed: steering and timers see its 1/60 s
  }

  /// A school at `pos` with its two marker children, as a level template lays one out.
  template <class School = BoidsManager>
  School* MakeSchool(engine::Vector3 pos, engine::Transform* parent = nullptr) {
    engine::GameObject* go = host.scene().createGameObject("School");
    if (parent) go->transform().setParent(parent, false);
    go->transform().setPosition(pos);
    for (const char* marker : {"targer", "spawnPos"}) {
      engine::GameObject* child = host.scene().createGameObject(marker);
      child->transform().setParent(&go->transform(), false);
    }
    return go->addComponent<School>();
  }

  /// An AI shark at `pos`, appended to the AI controller's list.
  AIProxy* AddAI(engine::Vector2 pos) {
    engine::GameObject* go = host.scene().createGameObject("AI");
    SharkStatistics* record = go->addComponent<SharkStatistics>();
    record->_isAi = true;
    AIProxy* ai = go->addComponent<AIProxy>();
    ai->_statictis = record;
    ai->transform().setPosition(engine::Vector3(pos));
    AICtrl::Instance()->_AIProxies.push_back(ai);
    return ai;
  }

  /// A fish of kind 0 straight from the pool, set up for `school` at `pos`, not in its list.
  Boid* TakeFish(BoidsManager* school, engine::Vector2 pos, engine::Vector2 vel = {}) {
    Boid* boid = pool->GetObj("Gameplay/Boid0")->getComponent<Boid>();
    boid->Init(school);
    boid->UpdateBoid(pos, vel);
    return boid;
  }

  void PlaceShark(engine::Vector2 pos) { shark->transform().setPosition(engine::Vector3(pos)); }

  TestHost host;
  ResourceFolder folder;
  ObjectPool* pool = nullptr;
  SharkProxy* shark = nullptr;
};

}  // namespace test
