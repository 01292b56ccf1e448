#include "game/data/FileHelper.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioClipLoader.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Application.h"

namespace {

// The downloads in flight, for the loading overlay's progress. Each entry lives in the frame of
// its task and leaves the list when the task ends, however it ends.
std::vector<const engine::WebRequest*>& InFlight() {
  static std::vector<const engine::WebRequest*> list;
  return list;
}

struct Tracked {
  explicit Tracked(const engine::WebRequest* r) : request(r) { InFlight().push_back(r); }
  ~Tracked() { std::erase(InFlight(), request); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  const engine::WebRequest* request;
};

}  // namespace

engine::Routine FileHelper::GetSong(std::string remotePath, std::string localPath, std::function<void()> onComplete,
                                    std::function<void()> onError) {
  // The request writes to a temporary file renamed into place only when the whole body arrived,
  // so an interrupted download never leaves a half song under the final name.
  engine::WebRequest request = engine::WebRequest::Get(remotePath);
  request.downloadToFile(localPath).setTimeouts(timeouts);
  Tracked tracked(&request);
  co_await request;
  if (request.result() != engine::WebResult::Success) {
    engine::Log::Error("link " + remotePath);
    engine::Log::Error(request.error());
    if (onError) onError();
    co_return;
  }
  if (onComplete) onComplete();
}

engine::Routine FileHelper::LoadSong(std::string songName,
                                     std::function<void(std::shared_ptr<const engine::AudioClip>)> onComplete,
                                     std::function<void()> onError) {
  std::string path = engine::Application::persistentDataPath() + "/" + songName + ".mp3";
  engine::AudioClipLoad load = engine::AudioClipLoader::LoadFile(path);
  std::shared_ptr<const engine::AudioClip> clip = co_await load;
  if (!clip) {
    // Said once here so that a broken song file can be told from a missing one.
    engine::Log::Warning(load.error());
    if (onError) onError();
    co_return;
  }
  if (onComplete) onComplete(std::move(clip));
}

std::pair<uint64_t, uint64_t> FileHelper::DownloadProgress() {
  uint64_t received = 0, expected = 0;
  for (const engine::WebRequest* r : InFlight()) {
    received += r->bytesReceived();
    expected += r->bytesExpected().value_or(0);
  }
  return {received, expected};
}
