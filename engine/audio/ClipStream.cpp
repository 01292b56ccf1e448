#include "engine/audio/ClipStream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/audio/Mp3Decoder.h"

namespace engine::detail {

/// The decoding thread of every streamed clip, and the lock that guards their rings. It is
/// never destroyed: a clip that static destruction releases late still finds its lock, and the
/// thread, asleep or between two blocks, ends with the process.
class StreamWorker {
 public:
  // Made by the first stream that starts: a process that streams nothing has no such thread.
  static StreamWorker& Get() {
    static StreamWorker* worker = [] {
      auto* made = new StreamWorker();
      existing.store(made, std::memory_order_release);
      return made;
    }();
    return *worker;
  }
  [[nodiscard]] static StreamWorker* Existing() noexcept { return existing.load(std::memory_order_acquire); }

  std::mutex mutex;
  std::condition_variable work;     // the decoding thread waits here for something to decode
  std::condition_variable decoded;  // a block landed (or was dropped): waiting readers look again
  std::vector<ClipStream*> streams;
  bool threaded = false;
  bool idle = false;  // the decoding thread is waiting on `work`

  void wake() {
    if (idle) work.notify_one();
  }

  // Decodes one block into `s`'s ring. Called and returns with `lock` held; the decoding itself
  // runs without it. False when the ring has no room.
  static bool Step(ClipStream& s, std::unique_lock<std::mutex>& lock);

 private:
  StreamWorker() {
    streams.reserve(16);
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    try {
      thread_ = std::thread([this] { run(); });
      threaded = true;
    } catch (const std::system_error&) {
      threaded = false;  // the host makes no thread: the reading thread decodes
    }
#endif
  }

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      // The ring that holds the least ahead of its reader goes first: a seek, a source just
      // started, before rings that are only topped up.
      ClipStream* next = nullptr;
      for (ClipStream* s : streams) {
        if (s->wantsDecoding() && (next == nullptr || s->aheadFrames() < next->aheadFrames())) next = s;
      }
      if (next == nullptr) {
        idle = true;
        work.wait(lock);
        idle = false;
        continue;
      }
      Step(*next, lock);
    }
  }

  std::thread thread_;
  static inline std::atomic<StreamWorker*> existing{nullptr};
};

bool StreamWorker::Step(ClipStream& s, std::unique_lock<std::mutex>& lock) {
  constexpr int64_t kRing = ClipStream::kRingFrames;
  if (s.count_ == kRing) {
    // Room comes from what lies further behind the last read than the kept history.
    const int64_t drop = s.readOffset_ - ClipStream::kHistoryFrames;
    if (drop <= 0) return false;
    s.startPosition_ = (s.startPosition_ + drop) % s.length_;
    s.startSlot_ = (s.startSlot_ + drop) % kRing;
    s.count_ -= drop;
    s.readOffset_ -= drop;
  }
  const int64_t end = (s.startPosition_ + s.count_) % s.length_;
  const int64_t slot = (s.startSlot_ + s.count_) % kRing;
  const int64_t n = std::min({ClipStream::kBlockFrames, kRing - s.count_, kRing - slot, s.length_ - end});
  const uint64_t generation = s.generation_;
  const bool seek = s.decoderAt_ != end;
  int16_t* target = s.ring_.data() + slot * 2;
  s.busy_ = true;
  lock.unlock();
  // Slots past the valid frames: no reader looks at them until the count below says so.
  bool ok = !seek || s.decoder_->seek(end);
  int64_t got = ok ? s.decoder_->read(target, n) : 0;
  if (got < n) {
    // The stream ends before the length its headers stated, or a frame does not decode: the
    // rest of the block is silence, so the clip keeps its length and every source its step.
    std::memset(target + got * 2, 0, static_cast<size_t>((n - got) * 2) * sizeof(int16_t));
    ok = false;
  }
  lock.lock();
  s.busy_ = false;
  s.decoderAt_ = ok ? end + n : -1;  // -1: not known, seek before the next read
  StreamWorker& worker = Get();
  worker.decoded.notify_all();
  if (generation != s.generation_) return true;  // the window moved meanwhile: the block is stale
  s.count_ += n;
  return true;
}

ClipStream::ClipStream(std::unique_ptr<Mp3Stream> decoder)
    : decoder_(std::move(decoder)), length_(decoder_->frames()) {
  ring_.resize(static_cast<size_t>(kRingFrames * 2));
}

ClipStream::~ClipStream() {
  if (!registered_) return;
  StreamWorker& worker = StreamWorker::Get();
  std::unique_lock lock(worker.mutex);
  std::erase(worker.streams, this);
  worker.decoded.wait(lock, [this] { return !busy_; });
}

bool ClipStream::start(std::string& error) {
  // Not yet known to the decoding thread: the loader decodes the first frames itself.
  const int64_t prime = std::min(kPrimeFrames, length_);
  const int64_t got = decoder_->read(ring_.data(), prime);
  if (got <= 0) {
    error = "no MP3 audio frame decodes";
    return false;
  }
  StreamWorker& worker = StreamWorker::Get();
  std::lock_guard lock(worker.mutex);
  count_ = got;
  decoderAt_ = got;
  worker.streams.push_back(this);
  registered_ = true;
  worker.wake();
  return true;
}

int64_t ClipStream::offsetOf(int64_t position) const noexcept {
  const int64_t offset = (position - startPosition_) % length_;
  return offset < 0 ? offset + length_ : offset;
}

void ClipStream::reposition(int64_t position) noexcept {
  startPosition_ = position;
  startSlot_ = 0;
  count_ = 0;
  readOffset_ = 0;
  ++generation_;
}

bool ClipStream::wantsDecoding() const noexcept {
  // Once full, only in whole blocks: a top-up per mixed buffer would wake the thread for a few
  // hundred frames at a time.
  return count_ < kRingFrames || readOffset_ - kHistoryFrames >= kBlockFrames;
}

SampleRun ClipStream::read(int64_t position, int64_t frames, bool wait, bool follow) noexcept {
  StreamWorker& worker = StreamWorker::Get();
  std::unique_lock lock(worker.mutex);
  frames = std::min(frames, length_ - position);
  for (;;) {
    const int64_t offset = offsetOf(position);
    if (offset < count_) {
      readOffset_ = offset;
      const int64_t slot = (startSlot_ + offset) % kRingFrames;
      const int64_t n = std::min({frames, count_ - offset, kRingFrames - slot});
      if (wantsDecoding()) worker.wake();
      return SampleRun{ring_.data() + slot * 2, n};
    }
    // Just past the decoded frames the decoder is on its way; anywhere else it has to move.
    if (offset >= count_ + kBlockFrames) {
      if (!follow) return SampleRun{nullptr, frames};
      // A device goes on without these frames: the decoder starts where the next read will be.
      reposition(wait || !worker.threaded ? position : (position + frames) % length_);
    } else {
      readOffset_ = count_;  // everything before was played: room for the decoder
    }
    if (!worker.threaded) {
      StreamWorker::Step(*this, lock);
      if (wait || offsetOf(position) < count_) continue;
      return SampleRun{nullptr, frames};
    }
    worker.wake();
    if (!wait) return SampleRun{nullptr, frames};
    worker.decoded.wait(lock);
  }
}

void ClipStream::prefetch(int64_t position) noexcept {
  StreamWorker& worker = StreamWorker::Get();
  std::lock_guard lock(worker.mutex);
  const int64_t offset = offsetOf(position);
  if (offset >= count_ + kBlockFrames) {
    reposition(position);
  } else {
    readOffset_ = std::min(offset, count_);
  }
  worker.wake();
}

void ClipStream::PumpAll() noexcept {
  StreamWorker* existing = StreamWorker::Existing();
  if (existing == nullptr || existing->threaded) return;
  StreamWorker& worker = *existing;
  std::unique_lock lock(worker.mutex);
  for (size_t i = 0; i < worker.streams.size(); ++i) {
    ClipStream& s = *worker.streams[i];
    // A frame plays 735 frames of each ring: two blocks a frame catch up after a seek in a few
    // frames and cost about half a millisecond a layer.
    for (int step = 0; step < 2 && s.wantsDecoding(); ++step) StreamWorker::Step(s, lock);
  }
}

}  // namespace engine::detail
