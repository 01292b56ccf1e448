#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::detail {

class Mp3Stream;

/// Samples of a streamed clip that lie one after another in its ring: `frames` interleaved
/// stereo frames from `data`, or, with `data` null, `frames` that are not decoded (yet).
struct SampleRun {
  const int16_t* data = nullptr;
  int64_t frames = 0;
};

/// The decoded part of a clip that is decoded as it plays: a ring of a few seconds that a
/// decoding thread keeps filled ahead of where the clip was last read, wrapping from the clip's
/// end to its start as a looping source does. A read elsewhere moves the decoding there (the
/// decoder seeks to the sample), so sources that join at another's position stay exact.
///
/// Reads come from the mixer, under its lock, so they never run side by side. One window serves
/// every source that plays the clip: two sources far apart in one streamed clip take turns
/// moving it (sound stays exact on the game clock, a device hears gaps).
///
/// On the game clock reads wait for their samples, so a run renders the same output however
/// the decoding thread is scheduled; a device's read never waits and hears silence for what is
/// not decoded in time. Without threads (a browser build) the reading thread decodes, and
/// PumpAll() fills the rings between frames.
class ClipStream {
 public:
  /// About three seconds: what a source plays while the decoding thread is held up before a
  /// device hears a gap. Five layers take 2.6 MB, against 26.5 MB for a 30 s song decoded whole.
  static constexpr int64_t kRingFrames = int64_t{1} << 17;
  /// Kept behind the last read: a paused source's fade-out has read past the position it
  /// resumes from.
  static constexpr int64_t kHistoryFrames = 11025;
  /// What one decoding step adds (93 ms of sound).
  static constexpr int64_t kBlockFrames = 4096;
  /// What a load decodes before its clip can play: the rest follows on the decoding thread.
  static constexpr int64_t kPrimeFrames = 2 * kBlockFrames;

  explicit ClipStream(std::unique_ptr<Mp3Stream> decoder);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  /// The clip's length in sample frames.
  [[nodiscard]] int64_t frames() const noexcept { return length_; }
  /// The memory the ring takes.
  [[nodiscard]] size_t ringBytes() const noexcept { return ring_.size() * sizeof(int16_t); }

  /// Decodes the first frames, on the loading thread, then hands the stream to the decoding
  /// thread. False, with `error` set, when not one frame decodes.
  bool start(std::string& error);

  /// The decoded frames from `position` (0 to frames() - 1) on, at most `frames` and not past
  /// the clip's end. A miss moves the decoding there when `follow`; with `wait` the call
  /// returns only decoded frames, waiting (or decoding) for them.
  SampleRun read(int64_t position, int64_t frames, bool wait, bool follow) noexcept;
  /// A source starts at `position`: decoding goes there now unless the ring holds it or is
  /// about to, so the first read finds it decoded.
  void prefetch(int64_t position) noexcept;

  /// Without a decoding thread: tops every ring up, a few blocks each (the mixer calls it at
  /// the start of each frame). Does nothing when the thread runs.
  static void PumpAll() noexcept;

 private:
  friend class StreamWorker;
  // Everything below the decoder is guarded by the worker's lock.
  [[nodiscard]] int64_t offsetOf(int64_t position) const noexcept;
  void reposition(int64_t position) noexcept;
  [[nodiscard]] bool wantsDecoding() const noexcept;
  [[nodiscard]] int64_t aheadFrames() const noexcept { return count_ - readOffset_; }

  std::unique_ptr<Mp3Stream> decoder_;  // the decoding thread's, or the loader's before start()
  int64_t length_ = 0;
  std::vector<int16_t> ring_;  // kRingFrames stereo frames
  int64_t startPosition_ = 0;  // the clip frame in the ring's first valid slot
  int64_t startSlot_ = 0;
  int64_t count_ = 0;        // valid frames, from startPosition_ on, wrapping at the clip's end
  int64_t readOffset_ = 0;   // where the last read began, counted from startPosition_
  uint64_t generation_ = 0;  // moves at each reposition: a block decoded for an older one is dropped
  int64_t decoderAt_ = 0;    // the clip frame the decoder reads next (decoding side only)
  bool busy_ = false;        // a block is being decoded outside the lock
  bool registered_ = false;
};

}  // namespace engine::detail
