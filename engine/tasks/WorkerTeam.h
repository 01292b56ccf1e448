#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

/// A few threads kept asleep between jobs that share out the indices of one job with the
/// caller: run(count, fn) calls fn(i) once for every i in [0, count), on whichever thread
/// claims i first, and returns when all are done. Made for short jobs split into a few dozen
/// similar parts (the software rasteriser's bands), so it allocates nothing per job.
class WorkerTeam {
 public:
  /// `workers` threads beside the caller; none (every job runs on the caller) for 0 or where
  /// threads cannot be made.
  explicit WorkerTeam(int workers);
  ~WorkerTeam();
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  /// The process's team: one thread fewer than the hardware has, at most seven; none on a
  /// single hardware thread or in the browser build.
  [[nodiscard]] static WorkerTeam& Shared();

  /// Threads beside the caller.
  [[nodiscard]] int workers() const noexcept { return static_cast<int>(threads_.size()); }

  /// Calls fn(i) for every i in [0, count) across the team and the caller. Jobs from several
  /// threads take turns; a job must not start another on the same team, nor throw.
  template <class Fn>
  void run(int count, Fn&& fn) {
    using Callable = std::remove_reference_t<Fn>;
    runJob(count, [](void* f, int i) { (*static_cast<Callable*>(f))(i); }, const_cast<void*>(static_cast<const void*>(&fn)));
  }

 private:
  using Call = void (*)(void*, int);
  void runJob(int count, Call call, void* fn);
  void work();
  // Claims and runs indices of job `generation` until none is left (or a later job began).
  void share(uint32_t generation, Call call, void* fn, int count);

  std::mutex jobMutex_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  uint32_t generation_ = 0;
  Call call_ = nullptr;
  void* fn_ = nullptr;
  int count_ = 0;
  bool stopping_ = false;
  // The job's generation in the high half and the next unclaimed index in the low half, so a
  // thread that woke late for an earlier job cannot claim an index of the current one.
  std::atomic<uint64_t> next_{0};
  std::atomic<int> done_{0};
  std::vector<std::thread> threads_;
};

}  // namespace engine
