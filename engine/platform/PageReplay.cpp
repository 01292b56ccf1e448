/*
 * Hands the recording under way to the browser as a download and decides whether that offer shows.
 * Save takes the bytes from Replay::Snapshot, reads the seed back out of their first line for the
 * name, and passes both to the page's script. Offered answers from the build while recording, but
 * from the recorded header while playing.
 */
#include "engine/platform/PageReplay.h"

#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Replay.h"

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// web/page-replay.js turns the bytes into a file the browser downloads.
EM_JS(void, PageDownloadReplay, (const char* data, size_t size, const char* name), {
  if (Module.sharkReplay) Module.sharkReplay.download(HEAPU8.slice(data, data + size), UTF8ToString(name));
});

EM_JS(void, PageReplayRefused, (const char* reason, int otherBuild), {
  if (Module.sharkReplay) Module.sharkReplay.refused(UTF8ToString(reason), otherBuild !== 0);
});
#endif

// The seed the recording's header line names (0 when it names none).
uint64_t RecordedSeed(const std::string& file) {
  // Only the text before the first newline is JSON. The last argument turns exceptions off: a line
  // that does not parse gives a discarded value, which is not an object, so the seed reads as 0.
  const nlohmann::json header = nlohmann::json::parse(file.substr(0, file.find('\n')), nullptr, false);
  if (!header.is_object()) return 0;
  const auto seed = header.find("seed");
  return seed != header.end() && seed->is_number_unsigned() ? seed->get<uint64_t>() : 0;
}

}  // namespace

bool PageReplay::OffersWhileRecording() noexcept {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

bool PageReplay::Offered() {
  if (Replay::playing()) {
    const nlohmann::json& header = Replay::header();
    const auto offered = header.find(kHeaderKey);
    // A header without the key, or with something other than a boolean under it, counts as not
    // offered.
    return offered != header.end() && offered->is_boolean() && offered->get<bool>();
  }
  return Replay::recording() && OffersWhileRecording();
}

bool PageReplay::Save() {
  if (Replay::playing()) {
    Log::Info("Save replay: this is a replay; the file it plays is the copy");
    return false;
  }
  if (!OffersWhileRecording()) {
    Log::Warning("Save replay: only a page hands out its recording; a window or headless run writes it with --record");
    return false;
  }
  std::string bytes, error;
  if (!Replay::Snapshot(bytes, error)) {
    Log::Warning("Save replay: " + error);
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string name = FileName(RecordedSeed(bytes), local);
#ifdef __EMSCRIPTEN__
  // The script slices its own copy out of the heap, so `bytes` may go when this function returns.
  PageDownloadReplay(bytes.data(), bytes.size(), name.c_str());
#endif
  Log::Info(fmt::format("Save replay: {} ({} bytes)", name, bytes.size()));
  return true;
}

std::string PageReplay::FileName(uint64_t seed, const std::tm& local) {
  // tm_year counts from 1900 and tm_mon from 0: 127 and 0 give 2027 and 01.
  return fmt::format("sharkarena-seed{}-{:04}-{:02}-{:02}-{:02}{:02}.replay", seed, local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

void PageReplay::Refused([[maybe_unused]] const std::string& reason, [[maybe_unused]] bool otherBuild) {
#ifdef __EMSCRIPTEN__
  PageReplayRefused(reason.c_str(), otherBuild ? 1 : 0);
#endif
}

}  // namespace engine
