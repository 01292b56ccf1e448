#include "engine/tasks/TaskRunner.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// The clocks are sums of 1/60 s and the waits floats: allow for rounding when asking whether
// a wait is over, so that it ends on the frame it is due.
constexpr double kEps = 1e-6;

void ReportException(const TaskState& state, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Exception in frame task \"{}\": {}", state.name, e.what()));
  } catch (...) {
    Log::Error(fmt::format("Exception in frame task \"{}\"", state.name));
  }
}

}  // namespace

const std::string& TaskHandle::name() const {
  static const std::string empty;
  return state_ ? state_->name : empty;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait.kind = TaskWait::Kind::NextFrame;
  h.promise().wait.afterFrame = Time::frameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  TaskWait& w = h.promise().wait;
  w.kind = TaskWait::Kind::ScaledUntil;
  w.afterFrame = Time::frameCount();
  w.until = Time::preciseTime() + seconds;
}

void WaitUnscaledSeconds::await_suspend(Routine::Handle h) const noexcept {
  TaskWait& w = h.promise().wait;
  w.kind = TaskWait::Kind::UnscaledUntil;
  w.afterFrame = Time::frameCount();
  w.until = Time::preciseUnscaledTime() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  TaskWait& w = h.promise().wait;
  w.kind = TaskWait::Kind::Predicate;
  w.afterFrame = Time::frameCount();
  w.predicate = std::move(predicate);
}

bool Routine::SubAwaiter::await_suspend(Handle outer) {
  TaskRecord* record = outer.promise().record;
  started = record->runner->start(record->owner, std::move(routine));
  if (started.done()) return false;  // finished in its first step: carry on at once
  outer.promise().wait.kind = TaskWait::Kind::Task;
  outer.promise().wait.task = started;
  outer.promise().wait.subTask = true;
  return true;
}

namespace {

// Free coroutine frames by size class (32-byte steps up to 4 KiB), per thread.
class FramePool {
 public:
  static constexpr std::size_t kStep = 32, kClasses = 128;
  // The small frames most routines take come warmed: a few of each class, and room in each
  // class's list for the frames given back, so the first routines of a match allocate nothing.
  static constexpr std::size_t kWarmClasses = 16, kWarmFrames = 8, kListRoom = 64;

  FramePool() {
    for (std::size_t c = 0; c < kWarmClasses; ++c) {
      free_[c].reserve(kListRoom);
      for (std::size_t i = 0; i < kWarmFrames; ++i) free_[c].push_back(::operator new((c + 1) * kStep));
    }
  }
  ~FramePool() {
    for (auto& list : free_) {
      for (void* p : list) ::operator delete(p);
    }
  }
  void* take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    auto& list = free_[c];
    if (list.empty()) return ::operator new((c + 1) * kStep);
    void* p = list.back();
    list.pop_back();
    return p;
  }
  void give(void* p, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator delete(p);
    try {
      free_[c].push_back(p);
    } catch (...) {
      ::operator delete(p);
    }
  }

 private:
  static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
  std::vector<void*> free_[kClasses];
};

// Set once the thread's pool is gone (a frame freed later, during the program's own teardown,
// goes straight back to the heap). A plain flag: it outlives every destructor of the thread.
thread_local bool framePoolGone = false;

struct FramePoolHolder {
  FramePool pool;
  ~FramePoolHolder() { framePoolGone = true; }
};

FramePool& Frames() {
  thread_local FramePoolHolder holder;
  return holder.pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  return framePoolGone ? ::operator new(size) : Frames().take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (framePoolGone) return ::operator delete(frame);
  Frames().give(frame, size);
}

TaskRunner::TaskRunner() {
  records_.reserve(2 * kWarmTasks);
  spareRecords_.reserve(2 * kWarmTasks);
  spareStates_.reserve(2 * kWarmTasks);
  for (size_t i = 0; i < kWarmTasks; ++i) {
    spareRecords_.push_back(std::make_unique<TaskRecord>());
    spareStates_.push_back(std::make_shared<TaskState>());
    spareStates_.back()->name.reserve(kTaskNameRoom);
  }
}

TaskRunner::~TaskRunner() { stopAll(); }

void TaskRunner::sweep() {
  size_t live = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!records_[i]->coroutine) continue;
    if (live != i) std::swap(records_[live], records_[i]);
    ++live;
  }
  while (records_.size() > live) {
    std::unique_ptr<TaskRecord> ended = std::move(records_.back());
    records_.pop_back();
    if (ended->state.use_count() == 1) spareStates_.push_back(std::move(ended->state));
    *ended = TaskRecord{};
    spareRecords_.push_back(std::move(ended));
  }
}

TaskHandle TaskRunner::start(Component* owner, Routine routine, std::string_view name) {
  std::shared_ptr<TaskState> state;
  if (!spareStates_.empty()) {
    state = std::move(spareStates_.back());
    spareStates_.pop_back();
    state->done = false;
  } else {
    state = std::make_shared<TaskState>();
  }
  state->name.assign(name);
  Routine::Handle h = routine.release();
  if (!h) {
    state->done = true;
    return TaskHandle(state);
  }
  if (owner && !owner->gameObject().activeInHierarchy()) {
    Log::Error(fmt::format("Frame task \"{}\" not started: object \"{}\" is inactive", state->name, owner->name()));
    h.destroy();
    state->done = true;
    return TaskHandle(state);
  }

  std::unique_ptr<TaskRecord> owned;
  if (!spareRecords_.empty()) {
    owned = std::move(spareRecords_.back());
    spareRecords_.pop_back();
  } else {
    owned = std::make_unique<TaskRecord>();
  }
  TaskRecord* record = owned.get();
  record->coroutine = h;
  record->owner = owner;
  record->runner = this;
  record->state = state;
  h.promise().record = record;
  if (owner) ++owner->taskCount_;
  records_.push_back(std::move(owned));

  resume(*record);
  return TaskHandle(state);
}

void TaskRunner::resume(TaskRecord& record) {
  Routine::promise_type& promise = record.coroutine.promise();
  promise.wait = TaskWait{};
  record.running = true;
  record.coroutine.resume();
  record.running = false;

  if (promise.error) {
    ReportException(*record.state, promise.error);
    finish(record);
  } else if (record.coroutine.done() || record.stopRequested) {
    finish(record);
  }
}

void TaskRunner::finish(TaskRecord& record) {
  if (record.owner) {
    --record.owner->taskCount_;
    record.owner = nullptr;
  }
  if (record.coroutine) {
    Routine::Handle h = std::exchange(record.coroutine, {});
    // A sub-task may refer to this task's locals: it ends first.
    if (h.promise().wait.subTask) stop(h.promise().wait.task);
    h.destroy();  // runs the destructors of the task's locals
  }
  record.state->done = true;
}

void TaskRunner::requestStop(TaskRecord& record) {
  if (!record.coroutine) return;
  if (record.running) {
    // The task is on the stack (it stopped itself, or its owner ended inside its step): end
    // it once it suspends. The owner may be gone by then, so let go of it now.
    record.stopRequested = true;
    if (record.owner) {
      --record.owner->taskCount_;
      record.owner = nullptr;
    }
    record.state->done = true;
    return;
  }
  finish(record);
}

void TaskRunner::stop(const TaskHandle& handle) {
  if (!handle.state_ || handle.state_->done) return;
  for (auto& r : records_) {
    if (r->state == handle.state_) {
      requestStop(*r);
      return;
    }
  }
}

void TaskRunner::stopByName(Component* owner, std::string_view name) {
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord& r = *records_[i];
    if (r.coroutine && r.owner == owner && r.state->name == name) requestStop(r);
  }
}

void TaskRunner::stopOwnedBy(Component* owner) {
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord& r = *records_[i];
    if (r.coroutine && r.owner == owner) requestStop(r);
  }
}

void TaskRunner::stopAll() {
  for (size_t i = 0; i < records_.size(); ++i) requestStop(*records_[i]);
  if (ticking_ == 0) sweep();
}

bool TaskRunner::ready(const TaskWait& wait) const {
  const int frame = Time::frameCount();
  switch (wait.kind) {
    case TaskWait::Kind::Task: return wait.task.done();
    case TaskWait::Kind::None:
    case TaskWait::Kind::NextFrame: return frame > wait.afterFrame;
    case TaskWait::Kind::ScaledUntil: return frame > wait.afterFrame && Time::preciseTime() + kEps >= wait.until;
    case TaskWait::Kind::UnscaledUntil:
      return frame > wait.afterFrame && Time::preciseUnscaledTime() + kEps >= wait.until;
    case TaskWait::Kind::Predicate: return frame > wait.afterFrame && wait.predicate && wait.predicate();
  }
  return true;
}

void TaskRunner::tick() {
  ++ticking_;
  // Tasks started during this pass ran their first step already; they wait for the next one.
  const size_t n = records_.size();
  for (size_t i = 0; i < n; ++i) {
    TaskRecord* r = records_[i].get();
    if (!r->coroutine || r->running || r->stopRequested) continue;
    bool due = false;
    try {
      due = ready(r->coroutine.promise().wait);
    } catch (...) {
      // A throwing WaitUntil predicate is part of its task: it ends that task only.
      ReportException(*r->state, std::current_exception());
      finish(*r);
      continue;
    }
    if (due) resume(*r);
  }
  --ticking_;
  if (ticking_ == 0) sweep();
}

size_t TaskRunner::runningCount() const noexcept {
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(),
                                           [](const auto& r) { return r->coroutine && !r->stopRequested; }));
}

}  // namespace engine
