#pragma once
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Component.h"

namespace Quellio::Lumakit::Core {

/// Runs work handed over from any thread on the main thread, in the order it was queued,
/// every frame. The queue belongs to the class, so work queued before the component exists
/// waits for it.
class DoOnMainThread : public engine::Component {
 public:
  using Task = std::function<void()>;

  /// Appends `task` to the queue; safe from any thread.
  static void QueueOnMainThread(Task task);

 protected:
  void start() override;
  void update() override;

 private:
  static inline std::deque<Task> tasks;
  static inline std::mutex tasksLock;
};

}  // namespace Quellio::Lumakit::Core
