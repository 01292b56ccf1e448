#pragma once
#include <string_view>

#include "engine/tasks/Routine.h"
#include "game/shell/SingletonComponent.h"

/// The one place frame tasks are started from, so that plain objects can run them too. It lives
/// on the root's object, which survives scene loads, and so do the tasks it runs.
class CoDelegator : public SingletonComponent<CoDelegator> {
 public:
  /// Starts `routine` on the runner's object; it runs up to its first suspension in this call.
  static engine::TaskHandle Coroutine(engine::Routine routine, std::string_view name = {});
  static void StopCoroutineEx(const engine::TaskHandle& handle);
  /// Stops the tasks started under this name.
  static void StopCoroutineEx(std::string_view _routine);
};
