/*
 * Sends log lines to stderr, a size-capped file and the registered captures, with one mutex
 * guarding all the shared state. Captures register and unregister under that mutex, so one cannot
 * finish its destructor while Write() is still calling it. Locks are taken in one order, the
 * shared state first and then a capture's own mutex.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// The log file is capped: past this size it is renamed to "<name>.1" (replacing the older one)
// and a new file begins, so a run that logs in a loop costs at most twice this on the disk.
constexpr long kMaxFileBytes = 4L << 20;

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  std::string path;
  long fileBytes = 0;
  LogLevel consoleLevel = LogLevel::Info;
  std::vector<LogCapture*> captures;
};

// Built on first use, so logging also works during static initialisation elsewhere.
LogState& State() {
  static LogState state;
  return state;
}

// Under the state's lock.
FILE* OpenAppending(LogState& s) {
  s.file = std::fopen(s.path.c_str(), "a");
  // Counts what the file already holds, so the cap spans runs as well as lines written in this
  // one.
  s.fileBytes = s.file && std::fseek(s.file, 0, SEEK_END) == 0 ? std::ftell(s.file) : 0;
  return s.file;
}

// Needs an open file. It is closed before the rename because some platforms refuse to rename open
// files. s.file is null afterwards if reopening fails.
void RotateFile(LogState& s) {
  std::fclose(s.file);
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
  // The size is tested before writing, so the last line may pass the cap: at 4194303 bytes a line
  // still goes in, and the next one rotates the file.
  if (s.file && s.fileBytes >= kMaxFileBytes) RotateFile(s);
  // Tested again because the rotation may have left no file open.
  if (s.file) {
    int n = std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    if (n > 0) s.fileBytes += n;
    std::fflush(s.file);
  }
  // Runs with the state's lock held, so add() must never log, or it would deadlock on the mutex.
  for (LogCapture* c : s.captures) c->add(level, text);
}

bool Log::OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.path = path;
  if (OpenAppending(s) && s.fileBytes >= kMaxFileBytes) RotateFile(s);  // a full file from an earlier run
  return s.file != nullptr;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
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
