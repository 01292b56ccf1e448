#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/WholeLine.h"

namespace engine {

namespace {

// The log file is capped: past this size it is renamed to "<name>.1" (replacing the older one)
// and a new file begins, so a run that logs in a loop costs at most twice this on the disk.
constexpr long kMaxFileBytes = 4L << 20;

struct LogState {
  std::mutex mutex;
  int fd = -1;
  std::string path;
  long fileBytes = 0;
  std::string line;  // the line being written, kept so that logging allocates only as lines grow
  LogLevel consoleLevel = LogLevel::Info;
  std::vector<LogCapture*> captures;
};

// Built on first use, so logging also works during static initialisation elsewhere.
LogState& State() {
  static LogState state;
  return state;
}

void CloseFd(LogState& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
}

// Under the state's lock. The log lives in the data folder, where no link is followed.
bool OpenAppending(LogState& s) {
  s.fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  const off_t size = s.fd >= 0 ? ::lseek(s.fd, 0, SEEK_END) : 0;
  s.fileBytes = size > 0 ? static_cast<long>(size) : 0;
  return s.fd >= 0;
}

void RotateFile(LogState& s) {
  CloseFd(s);
  std::rename(s.path.c_str(), (s.path + ".1").c_str());
  OpenAppending(s);
}

}  // namespace

long Log::MaxFileBytes() noexcept { return kMaxFileBytes; }

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (level >= s.consoleLevel) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
  if (s.fd >= 0 && s.fileBytes >= kMaxFileBytes) RotateFile(s);
  if (s.fd >= 0) {
    s.line.assign("[").append(LevelName(level)).append("] ").append(text).append("\n");
    // On a full disk a line is dropped rather than cut: the next one starts on a line of its own.
    int error = 0;
    if (WriteWholeLine(s.fd, s.line, error)) s.fileBytes += static_cast<long>(s.line.size());
  }
  for (LogCapture* c : s.captures) c->add(level, text);
}

bool Log::OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  CloseFd(s);
  s.path = path;
  if (OpenAppending(s) && s.fileBytes >= kMaxFileBytes) RotateFile(s);  // a full file from an earlier run
  return s.fd >= 0;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  CloseFd(s);
}

void Log::SetConsoleLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = level;
}

LogCapture::LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase(s.captures, this);
}

void LogCapture::add(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::has(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

// Counts matching lines, not occurrences: a line holding the fragment twice adds one.
int LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
