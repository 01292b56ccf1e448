#include "engine/audio/AudioClipLoader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "engine/platform/Replay.h"

namespace engine {

namespace {

struct Job {
  std::shared_ptr<detail::ClipLoadState> state;
  std::function<std::shared_ptr<const AudioClip>(std::string& error)> decode;
};

struct Finished {
  std::shared_ptr<detail::ClipLoadState> state;
  std::shared_ptr<const AudioClip> clip;
  std::string error;
};

// One worker per clip of a song, up to five, so its layers and full mix decode side by side
// (four workers made the play press wait for a second round); more threads than cores only
// adds switching.
class WorkerPool {
 public:
  // A worker finishes the decode it is in, then leaves; jobs still queued are not run. The joins
  // happen outside the lock because a worker needs it to see stopping_.
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      if (threads_.empty() && !single_) {
        // hardware_concurrency may return 0 when unknown, which gives one worker; 16 cores give
        // five.
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 5u);
        try {
          for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
          // If only some threads could start, those serve the queue.
          single_ = threads_.empty();  // a host without threads: loads decode in the caller
        }
      }
      if (!single_) {
        jobs_.push_back(std::move(job));
        ++unfinished_;
      }
    }
    if (!single_) {
      wake_.notify_one();
      return;
    }
    // Decoded outside the lock and never counted in unfinished_; the result still waits for the
    // next Poll.
    Finished result = Run(std::move(job));
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(result));
  }

  // The finished loads, handed over to the caller's list.
  void collect(bool waitForAll, std::vector<Finished>& out) {
    // The swap hands the caller's buffer back for reuse, so `out` must come in empty or its old
    // entries would be collected again.
    std::unique_lock lock(mutex_);
    if (waitForAll) idle_.wait(lock, [this] { return unfinished_ == 0; });
    out.swap(finished_);
  }

  int pending() {
    std::lock_guard lock(mutex_);
    return unfinished_ + static_cast<int>(finished_.size());
  }

 private:
  // The lock is released only while decoding. Storing the result and lowering unfinished_ under
  // one hold means a collector woken at 0 finds every result.
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      Finished result = Run(std::move(job));
      lock.lock();
      finished_.push_back(std::move(result));
      if (--unfinished_ == 0) idle_.notify_all();
    }
  }

  // An exception leaving a worker's thread function would end the process, so it becomes the
  // load's error text. The state is moved into the result first, which is why the handler reads
  // the name from there.
  static Finished Run(Job job) {
    Finished result{std::move(job.state), nullptr, {}};
    try {
      result.clip = job.decode(result.error);
    } catch (const std::exception& e) {
      result.error = std::string("Cannot load the audio clip ") + result.state->name + ": " + e.what();
    }
    return result;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  bool single_ = false;
  std::deque<Job> jobs_;
  std::vector<Finished> finished_;
  int unfinished_ = 0;  // submitted and not yet in finished_
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

std::shared_ptr<detail::ClipLoadState> Start(
    std::string name, std::function<std::shared_ptr<const AudioClip>(std::string&)> decode) {
  auto state = std::make_shared<detail::ClipLoadState>();
  state->name = std::move(name);
  state->replayId = Replay::NextId(ReplayChannel::ClipLoad);
  Pool().submit(Job{state, std::move(decode)});
  return state;
}

const std::string kEmpty;

// Songs are long: a load streams what it can (a few seconds in memory, and the load is done
// once the first frames decode) and decodes the rest whole.
AudioClip::Keep gKeep = AudioClip::Keep::Streamed;

}  // namespace

const std::string& AudioClipLoad::error() const noexcept { return state_ ? state_->error : kEmpty; }

const std::string& AudioClipLoad::name() const noexcept { return state_ ? state_->name : kEmpty; }

// An empty handle counts as done and never suspends, so state_ is set here. The predicate holds
// its own reference to the state, independent of this handle.
void AudioClipLoad::await_suspend(Routine::Handle h) const {
  WaitUntil wait{[state = state_] { return state->done; }};
  wait.await_suspend(h);
}

AudioClipLoad AudioClipLoader::LoadFile(std::string path) {
  std::string name = path;
  return AudioClipLoad(Start(std::move(name), [path = std::move(path), keep = gKeep](std::string& error) {
    return AudioClip::LoadFile(path, error, keep);
  }));
}

AudioClipLoad AudioClipLoader::Decode(std::vector<uint8_t> mp3, std::string name) {
  std::string shown = name;
  return AudioClipLoad(
      Start(std::move(shown), [mp3 = std::move(mp3), name = std::move(name), keep = gKeep](std::string& error) {
        return AudioClip::Decode(mp3, name, error, keep);
      }));
}

void AudioClipLoader::SetKeep(AudioClip::Keep keep) { gKeep = keep; }

namespace {

void Complete(Finished& f) {
  f.state->clip = std::move(f.clip);
  f.state->error = std::move(f.error);
  f.state->done = true;
}

// A replay completes each load on the frame the recorded run did, which a window's decoding
// threads decided: decoded ones wait here for their frame, and a frame whose load is still
// decoding waits for it.
void CompleteAsRecorded(std::vector<Finished>& finished) {
  static std::vector<Finished> held;
  for (Finished& f : finished) held.push_back(std::move(f));
  finished.clear();
  uint32_t count = 0;
  const ReplayCompletion* due = Replay::DueThisFrame(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (due[i].channel != ReplayChannel::ClipLoad) continue;
    auto match = [&](const Finished& f) { return f.state->replayId == due[i].id; };
    auto it = std::find_if(held.begin(), held.end(), match);
    if (it == held.end() && Pool().pending() > 0) {
      Pool().collect(true, finished);
      for (Finished& f : finished) held.push_back(std::move(f));
      finished.clear();
      it = std::find_if(held.begin(), held.end(), match);
    }
    if (it == held.end()) continue;  // not started in this replay: it went another way already
    Complete(*it);
    held.erase(it);
  }
}

}  // namespace

void AudioClipLoader::Poll(bool waitForAll) {
  // Kept between calls: a frame with nothing finished allocates nothing.
  static std::vector<Finished> finished;
  finished.clear();
  Pool().collect(waitForAll, finished);
  if (Replay::playing()) {
    CompleteAsRecorded(finished);
    return;
  }
  for (Finished& f : finished) {
    (void)Replay::MayComplete(ReplayChannel::ClipLoad, f.state->replayId);
    Complete(f);
  }
  finished.clear();
}

int AudioClipLoader::pendingCount() { return Pool().pending(); }

}  // namespace engine
