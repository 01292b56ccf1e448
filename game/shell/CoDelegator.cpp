/*
 * Forwards each call to the single runner component, so callers need no component of their own to
 * start or stop tasks.
 */
#include "game/shell/CoDelegator.h"

engine::TaskHandle CoDelegator::Coroutine(engine::Routine routine, std::string_view name) {
  return Instance()->startCoroutine(std::move(routine), name);
}

void CoDelegator::StopCoroutineEx(const engine::TaskHandle& handle) { Instance()->stopCoroutine(handle); }

void CoDelegator::StopCoroutineEx(std::string_view _routine) { Instance()->stopCoroutine(_routine); }
