#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

/// A file that lines are appended to, kept open between writes so a write costs no open, no
/// stream buffer and no path building. Before each write it checks that the open file is still
/// the one at its path (removed or replaced, it reopens there), so it appends exactly where
/// opening the path for appending each time would.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  /// Appends `line` and a newline to the file at `path`, creating its folder when missing, and
  /// flushes. False when the file cannot be opened or written.
  bool appendLine(std::string_view path, std::string_view line);
  void close() noexcept;

 private:
  bool openFor(std::string_view path);
  [[nodiscard]] bool stillAtPath() const;

  std::string path_;
  FILE* file_ = nullptr;
};

}  // namespace engine
