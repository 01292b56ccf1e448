#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Fwd.h"
#include "engine/tasks/Routine.h"

namespace engine {

namespace detail {
/// What a load's handles share. Written on the main thread only, when the load completes.
struct ClipLoadState {
  std::string name;
  uint32_t replayId = 0;  // the order it started in, which a replay completes it by
  bool done = false;
  std::shared_ptr<const AudioClip> clip;
  std::string error;
};
}  // namespace detail

/// A clip being decoded on a worker thread. It completes on the main thread, at the start of a
/// frame of the running AudioMixer (or in AudioClipLoader::Poll), so within one frame every
/// reader sees the same answer. A frame task waits for it with `co_await load`, which gives the
/// clip (null on failure). Copies share the load; the handle stays safe to use after it ended.
class AudioClipLoad {
 public:
  AudioClipLoad() = default;

  /// False for a default-made handle.
  [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }
  /// True once the load succeeded or failed (and for an empty handle).
  [[nodiscard]] bool done() const noexcept { return !state_ || state_->done; }
  [[nodiscard]] bool succeeded() const noexcept { return state_ && state_->done && state_->clip; }
  /// The clip; null until done, and on failure.
  [[nodiscard]] std::shared_ptr<const AudioClip> clip() const { return state_ ? state_->clip : nullptr; }
  /// Why the load failed: the file and the reason, for the caller to log. Empty otherwise.
  [[nodiscard]] const std::string& error() const noexcept;
  /// The file's path, or the name given for bytes.
  [[nodiscard]] const std::string& name() const noexcept;

  bool await_ready() const noexcept { return done(); }
  void await_suspend(Routine::Handle h) const;
  std::shared_ptr<const AudioClip> await_resume() const { return clip(); }

 private:
  friend class AudioClipLoader;
  explicit AudioClipLoad(std::shared_ptr<detail::ClipLoadState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::ClipLoadState> state_;
};

/// Decodes clips off the main thread on a small pool of workers (started by the first load),
/// so the five layers of a song load side by side while the frame loop runs.
class AudioClipLoader {
 public:
  /// Starts decoding an MP3 file (see AudioClip::LoadFile).
  static AudioClipLoad LoadFile(std::string path);
  /// Starts decoding MP3 bytes (see AudioClip::Decode).
  static AudioClipLoad Decode(std::vector<uint8_t> mp3, std::string name);
  /// What the loads started from now on keep of their clips (main thread). Keep::LengthOnly is
  /// for a process whose audio output wants no samples: its songs are timed from their frame
  /// headers instead of decoded. Streamed until set.
  static void SetKeep(AudioClip::Keep keep);

  /// Main thread: completes the loads that finished. With `waitForAll` it first waits until no
  /// load is decoding, so every load started before this call completes in it. The running
  /// AudioMixer calls this at the start of each frame.
  static void Poll(bool waitForAll);
  /// Loads started and not yet completed.
  [[nodiscard]] static int pendingCount();
};

}  // namespace engine
