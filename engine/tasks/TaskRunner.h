#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Fwd.h"
#include "engine/tasks/Routine.h"

namespace engine {

struct TaskRecord {
  Routine::Handle coroutine;
  Component* owner = nullptr;  // the runner hears of the owner's end before it happens
  TaskRunner* runner = nullptr;
  std::shared_ptr<TaskState> state;
  bool running = false;        // inside resume(): stopping must wait until it suspends
  bool stopRequested = false;
};

/// Runs frame tasks: once per frame, after the update hooks, every task whose wait is over is
/// resumed, in the order the tasks were started.
class TaskRunner {
 public:
  /// Makes spare records and states up front, so the tasks of a running game start from them.
  TaskRunner();
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  /// Starts `routine` owned by `owner` and runs it up to its first suspension before returning.
  TaskHandle start(Component* owner, Routine routine, std::string_view name = {});
  void stop(const TaskHandle& handle);
  /// Stops the owner's tasks started under this name.
  void stopByName(Component* owner, std::string_view name);
  void stopOwnedBy(Component* owner);
  void stopAll();

  /// The per-frame pass.
  void tick();

  [[nodiscard]] size_t runningCount() const noexcept;

 private:
  void resume(TaskRecord& record);
  void finish(TaskRecord& record);
  void requestStop(TaskRecord& record);
  [[nodiscard]] bool ready(const TaskWait& wait) const;
  /// Moves the records of ended tasks aside for reuse, keeping the others in start order.
  void sweep();

  static constexpr size_t kWarmTasks = 32;
  // Room in each warm state's name for a task's name (they name the routine), so naming allocates nothing.
  static constexpr size_t kTaskNameRoom = 48;

  std::vector<std::unique_ptr<TaskRecord>> records_;
  // Records and states of ended tasks, reused by the next starts (a state only when no handle
  // to it is left), so that a running match starts tasks without allocating.
  std::vector<std::unique_ptr<TaskRecord>> spareRecords_;
  std::vector<std::shared_ptr<TaskState>> spareStates_;
  int ticking_ = 0;
};

}  // namespace engine
