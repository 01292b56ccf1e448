/*
 * Appends one JSON object per line to a single process-wide events file. Open sets the descriptor
 * that both write paths test first, so they do nothing before it succeeds or after Close. Each
 * line starts from the same header, gets its own fields either as JSON values or as ready-made
 * text, and goes out in one WriteWholeLine call. A failed write closes the file and reports the
 * run's output as failed, which silences later writes until the next Open.
 */
#include "engine/core/EventLog.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/RunOutcome.h"
#include "engine/core/Time.h"
#include "engine/core/WholeLine.h"

namespace engine {

namespace {
struct EventState {
  int fd = -1;
  std::string path;
  std::function<float()> matchTime;
};
EventState& S() {
  static EventState s;
  return s;
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

// Tools read the file line by line: after a failed write it ends with the last whole line, and
// the run fails rather than leaving a file that looks complete.
void Fail(EventState& s, int error) {
  const std::string what = "Cannot write the events file " + s.path + ": " + ErrorText(error);
  ::close(s.fd);
  s.fd = -1;
  RunOutcome::OutputFailed("--events", what);
}

}  // namespace

bool EventLog::Open(const std::string& path) {
  // Releases any file still open, so a failed open below leaves the log disabled rather than
  // writing to the old file.
  Close();
  EventState& s = S();
  s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (s.fd < 0) {
    Log::Error("Cannot write the events file " + path + ": " + ErrorText(errno));
    return false;
  }
  s.path = path;
  return true;
}

void EventLog::Close() {
  EventState& s = S();
  if (s.fd < 0) return;
  const int fd = s.fd;
  // Cleared before the result is known: the log counts as closed even when the close reports an
  // error.
  s.fd = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    RunOutcome::OutputFailed("--events",
                             "Cannot complete the events file " + s.path + ": " + ErrorText(errno));
  }
}

bool EventLog::enabled() noexcept { return S().fd >= 0; }

// The source outlives Close and Open; with none installed, match_t is written as 0.
void EventLog::SetMatchTimeSource(std::function<float()> source) { S().matchTime = std::move(source); }

namespace {

// Every line starts with these four members.
EventLog::Fields Header(EventState& s, std::string_view kind) {
  EventLog::Fields line = EventLog::Fields::object();
  line["frame"] = Time::frameCount();
  line["t"] = Time::unscaledTime();
  line["match_t"] = s.matchTime ? s.matchTime() : 0.0f;
  line["kind"] = kind;
  return line;
}

// No indent keeps the object on one line, and invalid UTF-8 is replaced instead of throwing.
std::string Dump(const EventLog::Fields& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void EventLog::Write(std::string_view kind, const Fields& fields) {
  EventState& s = S();
  if (s.fd < 0) return;
  Fields line = Header(s, kind);
  if (fields.is_object()) {
    // A field named like a header member overwrites its value in place.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  std::string text = Dump(line);
  text += '\n';
  int error = 0;
  if (!WriteWholeLine(s.fd, text, error)) Fail(s, error);
}

// Splices `members` in unchecked: `"a":1` turns `{…,"kind":"x"}` into `{…,"kind":"x","a":1}`.
void EventLog::WriteMembers(std::string_view kind, std::string_view members) {
  EventState& s = S();
  if (s.fd < 0) return;
  std::string text = Dump(Header(s, kind));
  text.pop_back();  // the header's closing brace: the members go before it
  if (!members.empty()) {
    text += ',';
    text += members;
  }
  text += "}\n";
  int error = 0;
  if (!WriteWholeLine(s.fd, text, error)) Fail(s, error);
}

void EventLog::AppendString(std::string& out, std::string_view text) {
  out += Dump(Fields(text));
}

}  // namespace engine
