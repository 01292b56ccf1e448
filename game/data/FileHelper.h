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
  /// Downloads `remotePath` into `localPath` (replacing a file there), then calls onComplete;
  /// on a network error or an HTTP error status logs "link " + address and the error text,
  /// writes nothing and calls onError. Either callback may be empty.
  static engine::Routine GetSong(std::string remotePath, std::string localPath, std::function<void()> onComplete,
                                 std::function<void()> onError);
  /// Loads persistent storage + "/" + songName + ".mp3" as a clip: onComplete(clip), or onError.
  static engine::Routine LoadSong(std::string songName,
                                  std::function<void(std::shared_ptr<const engine::AudioClip>)> onComplete,
                                  std::function<void()> onError);

  /// Bytes received and expected over the downloads in flight (expected 0 while unknown).
  static std::pair<uint64_t, uint64_t> DownloadProgress();

  /// What ends a stalled download (the engine's defaults unless a test shortens them).
  static inline engine::WebTimeouts timeouts;
};
