/*
 * Writes events as JSON lines to one process-wide file, flushing each so that readers see it at
 * once. Open() replaces any file already open, while the match time source is kept across Open()
 * and Close().
 */
#include "engine/core/EventLog.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
struct EventState {
  FILE* file = nullptr;
  std::function<float()> matchTime;
};
// A function-local static is built on first use, so it does not depend on static initialisation
// order.
EventState& S() {
  static EventState s;
  return s;
}
}  // namespace

bool EventLog::Open(const std::string& path) {
  Close();
  S().file = std::fopen(path.c_str(), "w");
  if (!S().file) Log::Error("Cannot write the events file " + path);
  return S().file != nullptr;
}

void EventLog::Close() {
  if (S().file) std::fclose(S().file);
  S().file = nullptr;
}

bool EventLog::enabled() noexcept { return S().file != nullptr; }

void EventLog::SetMatchTimeSource(std::function<float()> source) { S().matchTime = std::move(source); }

void EventLog::Write(std::string_view kind, const Fields& fields) {
  EventState& s = S();
  if (!s.file) return;
  Fields line = Fields::object();
  line["frame"] = Time::frameCount();
  line["t"] = Time::unscaledTime();
  line["match_t"] = s.matchTime ? s.matchTime() : 0.0f;
  line["kind"] = kind;
  // Ordered JSON keeps the common fields first. A field that reuses one of their keys replaces its
  // value in place, and anything but an object is ignored.
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  // Invalid UTF-8 becomes the replacement character; the default handler would throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fputs(text.c_str(), s.file);
  std::fputc('\n', s.file);
  std::fflush(s.file);
}

}  // namespace engine
