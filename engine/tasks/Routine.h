#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Fwd.h"

namespace engine {

class TaskRunner;
struct TaskRecord;

/// What a started frame task shares with the handles to it; outlives the task.
struct TaskState {
  std::string name;
  bool done = false;
};

/// The handle of a started frame task. Stays safe to use after the task ended.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}

  /// True once the task finished or was stopped (and for an empty handle).
  [[nodiscard]] bool done() const noexcept { return !state_ || state_->done; }
  [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }
  [[nodiscard]] const std::string& name() const;
  bool operator==(const TaskHandle& o) const noexcept { return state_ == o.state_; }

  // Awaiting a handle waits until that task has finished.
  bool await_ready() const noexcept { return done(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) const noexcept;
  void await_resume() const noexcept {}

 private:
  friend class TaskRunner;
  std::shared_ptr<TaskState> state_;
};

/// What a frame task waits for between two of its steps.
struct TaskWait {
  enum class Kind { None, NextFrame, ScaledUntil, UnscaledUntil, Predicate, Task };
  Kind kind = Kind::None;
  int afterFrame = 0;  // never resumes in the frame it suspended in
  double until = 0;
  std::function<bool()> predicate;
  TaskHandle task;
  bool subTask = false;  // `task` was started by this task's `co_await SubRoutine()`: it ends with it
};

/// The return type of a frame-task coroutine. It does nothing until a TaskRunner starts it;
/// inside, co_await NextFrame{}, WaitSeconds{s}, WaitUnscaledSeconds{s}, WaitUntil{pred},
/// a TaskHandle, or another Routine (started as a task of the same owner and awaited).
class Routine {
 public:
  struct promise_type {
    TaskWait wait;
    std::exception_ptr error;
    TaskRecord* record = nullptr;  // set when started

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // Coroutine frames come from per-size free lists: starting the same task again (an effect
    // on every activation) reuses its last frame instead of allocating.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(handle_); }
  /// Gives the coroutine to its new owner (the runner).
  Handle release() noexcept { return std::exchange(handle_, {}); }

  /// `co_await SubRoutine()` inside a task: run it as a task of the same owner and wait for it.
  struct SubAwaiter;
  SubAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

struct Routine::SubAwaiter {
  Routine routine;
  TaskHandle started;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle outer);
  void await_resume() const noexcept {}
};

inline Routine::SubAwaiter Routine::operator co_await() && { return SubAwaiter{std::move(*this), {}}; }

template <class Promise>
void TaskHandle::await_suspend(std::coroutine_handle<Promise> h) const noexcept {
  h.promise().wait.kind = TaskWait::Kind::Task;
  h.promise().wait.task = *this;
}

/// Resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resume once this many seconds of scaled time have passed (never before the next frame).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resume once this many seconds of unscaled time have passed; runs while the time scale is 0.
struct WaitUnscaledSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resume on the first frame (from the next one on) at which the predicate holds.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
