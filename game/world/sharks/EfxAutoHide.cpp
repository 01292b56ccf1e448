#include "game/world/sharks/EfxAutoHide.h"

#include "engine/core/GameObject.h"
#include "game/shell/ObjectPool.h"

void EfxAutoHide::awake() { wait = engine::WaitSeconds{time}; }

void EfxAutoHide::onEnable() {
  // The task belongs to this object: deactivating it earlier (a reclaim by someone else) ends
  // the task, and the next activation starts a fresh one.
  startCoroutine(HideLater());
}

engine::Routine EfxAutoHide::HideLater() {
  co_await wait;
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Reclaim(&gameObject());
}
