#include "game/data/FileHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Application.h"
#include "engine/prefs/AtomicFile.h"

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

// How much of a downloaded body is decoded to tell audio from an error page: about a second at
// 128 kbit/s, and more than the floor at any usual bitrate. Measured: 1.1 ms a file here, against
// 4.9 ms for 64 KiB (the check runs in the frame the download ends).
constexpr size_t kCheckBytes = 16 * 1024;

// The size of an ID3v2 tag at the start of `head` (cover art can make it large), 0 without one.
size_t Id3TagSize(std::string_view head) {
  if (head.size() < 10 || head.substr(0, 3) != "ID3") return 0;
  size_t size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(head[i]) & 0x7f);
  const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
  return 10 + size + (footer ? 10 : 0);
}

std::string ReadPart(const std::string& path, size_t offset, size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(in ? count : static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

// What the server said about a failed body, for the log: the status, the content type, the size.
std::string Describe(const engine::WebRequest& r) {
  std::string status = r.responseCode() > 0 ? fmt::format("HTTP {}", r.responseCode()) : "no HTTP status";
  std::string type = r.responseHeader("Content-Type").value_or("none");
  return fmt::format("{}, Content-Type {}, {} bytes", status, type, r.bytesReceived());
}

}  // namespace

bool FileHelper::CheckAudioFile(const std::string& path, std::string& why) {
  std::string head = ReadPart(path, 0, kCheckBytes);
  if (head.empty()) {
    why = "the body is empty, not MP3 audio";
    return false;
  }
  const size_t tag = Id3TagSize(head);
  if (tag > 0) head = ReadPart(path, tag, kCheckBytes);
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  std::string reason;
  std::shared_ptr<const engine::AudioClip> clip = engine::AudioClip::Decode(bytes, "download", reason);
  if (!clip) {
    // The decoder's sentence names the clip first; the caller names the address instead.
    if (size_t named = reason.find(": "); named != std::string::npos) reason.erase(0, named + 2);
    std::string start = head.substr(0, 16);
    for (char& c : start) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '.';
    }
    why = fmt::format("the body is not MP3 audio: {}; it begins \"{}\"", reason, start);
    return false;
  }
  if (clip->length() < kMinAudioSeconds) {
    why = fmt::format("the body holds only {:.3f} s of MP3 audio, less than {:.2f} s", clip->length(),
                      kMinAudioSeconds);
    return false;
  }
  return true;
}

engine::Routine FileHelper::GetSong(std::string remotePath, std::string localPath, std::function<void()> onComplete,
                                    std::function<void()> onError) {
  // The request writes to a temporary file that takes the final name only when the whole body
  // arrived and holds audio: neither a cut download nor an error page with a 200 status (a
  // captive portal) ever stands under a song's name, where it would be taken as present.
  engine::WebRequest request = engine::WebRequest::Get(remotePath);
  request.downloadToFile(localPath)
      .limitFileBytes(maxDownloadBytes)
      .checkBeforeCommit(&FileHelper::CheckAudioFile)
      .setTimeouts(timeouts);
  Tracked tracked(&request);
  co_await request;
  const bool ok = request.result() == engine::WebResult::Success;
  std::string reason = ok ? std::string() : fmt::format("{} [{}]", request.error(), Describe(request));
  if (engine::EventLog::enabled()) {
    engine::EventLog::Write("download", {{"address", remotePath},
                                         {"outcome", ok ? "ok" : "error"},
                                         {"bytes", request.bytesReceived()},
                                         {"reason", reason}});
  }
  if (!ok) {
    engine::Log::Error("link " + remotePath);
    engine::Log::Error(reason);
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
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      // A stored song that does not load would be taken as present on every later play and
      // fail again: it goes aside, kept for a look, and the next play fetches it anew.
      SetAside(path, load.error());
    } else {
      engine::Log::Warning(load.error());
    }
    if (onError) onError();
    co_return;
  }
  if (onComplete) onComplete(std::move(clip));
}

void FileHelper::SetAside(const std::string& path, const std::string& why) {
  std::string error;
  if (std::optional<std::string> moved = engine::MoveFileAside(path, error)) {
    engine::Log::Warning(fmt::format("{}; moved {} to {}, it is fetched again on the next play", why, path, *moved));
  } else {
    engine::Log::Error(fmt::format("{}; it cannot be moved aside ({})", why, error));
  }
}

std::pair<uint64_t, uint64_t> FileHelper::DownloadProgress() {
  uint64_t received = 0, expected = 0;
  for (const engine::WebRequest* r : InFlight()) {
    received += r->bytesReceived();
    expected += r->bytesExpected().value_or(0);
  }
  return {received, expected};
}
