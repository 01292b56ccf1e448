#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/net/WebRequest.h"
#include "engine/tasks/Routine.h"

namespace engine {
class AudioClip;
}

/// Fetching song files into persistent storage and loading them as clips, as frame tasks.
class FileHelper {
 public:
  /// Downloads `remotePath` into `localPath` (replacing a file there), then calls onComplete.
  /// The body takes the final name only when it passes CheckAudioFile and stays within
  /// maxDownloadBytes. On a network error, an HTTP error status or a body refused logs "link " +
  /// address and the error text (with the status, content type and size), writes nothing and
  /// calls onError. Either callback may be empty. Each fetch is a "download" line in the events
  /// file (address, outcome, bytes, reason).
  static engine::Routine GetSong(std::string remotePath, std::string localPath, std::function<void()> onComplete,
                                 std::function<void()> onError);
  /// Loads persistent storage + "/" + songName + ".mp3" as a clip: onComplete(clip), or onError.
  /// A file that is there and does not load is set aside (SetAside), so the next play fetches it.
  static engine::Routine LoadSong(std::string songName,
                                  std::function<void(std::shared_ptr<const engine::AudioClip>)> onComplete,
                                  std::function<void()> onError);

  /// Whether the file holds MP3 audio: its start (past an ID3 tag) decodes to at least
  /// kMinAudioSeconds. `why` says what was found instead.
  static bool CheckAudioFile(const std::string& path, std::string& why);
  /// Moves a stored song file that cannot be used to `<file>.broken-<time>`, with a line saying
  /// `why` (kept, like damaged settings, and no longer taken as present).
  static void SetAside(const std::string& path, const std::string& why);

  /// Bytes received and expected over the downloads in flight (expected 0 while unknown).
  static std::pair<uint64_t, uint64_t> DownloadProgress();

  /// What ends a stalled download (the engine's defaults unless a test shortens them).
  static inline engine::WebTimeouts timeouts;
  /// Larger downloads are stopped there: no song file is anywhere near this.
  static constexpr uint64_t kMaxDownloadBytes = uint64_t{64} << 20;
  static inline uint64_t maxDownloadBytes = kMaxDownloadBytes;
  static constexpr float kMinAudioSeconds = 0.25f;
};
