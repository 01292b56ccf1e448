/*
 * Shares out the indices of a job between sleeping threads and the thread that asked. runJob
 * publishes the job under the mutex, wakes the workers and claims indices itself through share, as
 * each woken worker does from work. It returns once the count of finished calls reaches the job's
 * size, so the callable need only live that long.
 */
#include "engine/tasks/WorkerTeam.h"

#include <algorithm>
#include <system_error>

namespace engine {

WorkerTeam::WorkerTeam(int workers) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  workers = 0;  // a browser build without threads runs every job on the caller
#endif
  try {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The host makes fewer threads than asked: the team is the ones it made.
  }
}

WorkerTeam::~WorkerTeam() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

WorkerTeam& WorkerTeam::Shared() {
  // hardware_concurrency may return 0 when unknown, which the clamp turns into 1 and so no
  // workers; 16 gives 8 - 1 = 7.
  static WorkerTeam team(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) - 1);
  return team;
}

void WorkerTeam::runJob(int count, Call call, void* fn) {
  if (count <= 0) return;
  if (threads_.empty() || count == 1) {
    for (int i = 0; i < count; ++i) call(fn, i);
    return;
  }
  std::lock_guard job(jobMutex_);
  uint32_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    generation = ++generation_;
    call_ = call;
    fn_ = fn;
    count_ = count;
    done_.store(0, std::memory_order_relaxed);
    // Stored after the done count is reset: its release pairs with the acquire in share, so
    // whoever claims an index of this job counts from zero.
    next_.store(static_cast<uint64_t>(generation) << 32, std::memory_order_release);
  }
  wake_.notify_all();
  share(generation, call, fn, count);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == count; });
}

void WorkerTeam::share(uint32_t generation, Call call, void* fn, int count) {
  const uint64_t tag = static_cast<uint64_t>(generation) << 32;
  uint64_t claim = next_.load(std::memory_order_acquire);
  for (;;) {
    // Generation 3 with index 5 next is 0x300000005; a different high half means another job has
    // begun, and its indices must not run with this job's fn.
    if ((claim & ~0xFFFFFFFFull) != tag || static_cast<int>(claim & 0xFFFFFFFFull) >= count) return;
    if (!next_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel)) continue;
    call(fn, static_cast<int>(claim & 0xFFFFFFFFull));
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
      std::lock_guard lock(mutex_);  // the caller may be between its test and its wait
      finished_.notify_all();
    }
    claim = next_.load(std::memory_order_acquire);
  }
}

void WorkerTeam::work() {
  uint32_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Comparing generations rather than relying on the notification means a job posted before this
    // thread began waiting is still noticed.
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    Call call = call_;
    void* fn = fn_;
    int count = count_;
    lock.unlock();
    share(seen, call, fn, count);
    lock.lock();
  }
}

}  // namespace engine
