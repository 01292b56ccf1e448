#include "game/world/LevelCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"
#include "game/world/LevelProxy.h"
#include "game/world/sharks/RankCtrl.h"

void LevelCtrl::awake() {
  SingletonComponent<LevelCtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &LevelCtrl::Init));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, &LevelCtrl::ResetResource));
}

void LevelCtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &LevelCtrl::Init));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &LevelCtrl::ResetResource));
}

void LevelCtrl::OnUpdate() {
  if (LevelProxy* level = _levelProxy.get()) level->OnUpdate();
}

void LevelCtrl::Init(const MsgArgs&) {
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* levelObject = pool ? pool->GetObj(levelPath) : nullptr;
  LevelProxy* level = levelObject ? levelObject->getComponent<LevelProxy>() : nullptr;
  if (levelObject && !level) {
    engine::Log::Error(std::string("The level template ") + levelPath + " has no LevelProxy");
    pool->Reclaim(levelObject);
  }
  _levelProxy = level;
  if (level) level->Init();
  // The sharks' set-up comes after this handler and fills the ranking again.
  RankCtrl::Instance()->Init();
  if (!level) {
    engine::Log::Error(std::string("No level for the match: ") + levelPath);
    return;
  }

  const engine::Rect& limit = level->_Limit();
  // The object called left stands at the larger x, the right one at the smaller x.
  auto place = [pool](const char* key, float x) -> engine::GameObject* {
    engine::GameObject* go = pool->GetObj(key);
    if (!go) return nullptr;
    go->transform().setPosition({x, 0, 0});
    go->setActive(true);
    return go;
  };
  _limitLeft = place(leftPath, limit.xMax());
  _limitRight = place(rightPath, limit.xMin());
}

void LevelCtrl::ResetResource(const MsgArgs&) {
  if (LevelProxy* level = _levelProxy.get()) {
    level->ResetResource();
    _levelProxy.reset();
  }
  ObjectPool* pool = ObjectPool::Instance.get();
  if (!pool) return;
  // The references stay until the next set-up overwrites them; a boundary already given back
  // (a second reset without a set-up between) must not enter the pool's free list twice.
  for (const engine::Weak<engine::GameObject>& boundary : {_limitLeft, _limitRight}) {
    if (engine::GameObject* go = boundary.get(); go && go->activeSelf()) pool->Reclaim(go);
  }
}
