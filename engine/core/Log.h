#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The engine's log: every line goes to stderr, to the log file in persistent storage (once the
/// host has opened one) and to any active LogCapture. Safe to call from any thread.
class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Appends every later line to `path` as well; false when the file cannot be opened. The file
  /// is capped at MaxFileBytes(): a longer one becomes `path` + ".1" (one older file is kept)
  /// and a new one begins, at opening and while writing.
  static bool OpenFile(const std::string& path);
  [[nodiscard]] static long MaxFileBytes() noexcept;
  static void CloseFile();
  /// Lines below this level are not printed to stderr (they still reach the file and captures).
  static void SetConsoleLevel(LogLevel level);

  static const char* LevelName(LogLevel level);
};

struct LogLine {
  LogLevel level;
  std::string text;
};

/// Collects the log lines written while it exists, for tests that assert exact log texts.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<LogLine> lines() const;
  /// True when a line of the given level has exactly this text.
  [[nodiscard]] bool has(LogLevel level, std::string_view text) const;
  /// Number of lines whose text contains `fragment`.
  [[nodiscard]] int count(std::string_view fragment) const;
  void clear();

 private:
  friend class Log;
  void add(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
