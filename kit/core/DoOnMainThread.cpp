#include "kit/core/DoOnMainThread.h"

#include "engine/core/GameObject.h"

namespace Quellio::Lumakit::Core {

void DoOnMainThread::QueueOnMainThread(Task task) {
  if (!task) return;
  std::lock_guard lock(tasksLock);
  tasks.push_back(std::move(task));
}

void DoOnMainThread::start() { engine::KeepOnSceneLoad(&gameObject()); }

void DoOnMainThread::update() {
  // One task at a time and outside the lock: a task may queue more (they run this frame too),
  // and another thread must never wait for a task to finish.
  for (;;) {
    Task task;
    {
      std::lock_guard lock(tasksLock);
      if (tasks.empty()) return;
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    task();
  }
}

}  // namespace Quellio::Lumakit::Core
