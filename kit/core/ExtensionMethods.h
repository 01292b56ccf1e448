#pragma once
#include <memory>

#include "engine/core/SceneManager.h"
#include "engine/tasks/Routine.h"

namespace Quellio::Lumakit::Core {

/// Makes an engine asynchronous operation awaitable from a frame task:
/// `co_await GetAwaiter(op);` resumes once it reports completion.
inline engine::WaitUntil GetAwaiter(std::shared_ptr<engine::AsyncOperation> operation) {
  return engine::WaitUntil{[operation] { return !operation || operation->isDone; }};
}

}  // namespace Quellio::Lumakit::Core
