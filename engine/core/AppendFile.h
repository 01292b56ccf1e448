#pragma once
#include <string>
#include <string_view>

namespace engine {

/// A file that lines are appended to, kept open between writes so a write costs no open, no
/// stream buffer and no path building. Before each write it checks that the open file is still
/// the one at its path (removed or replaced, it reopens there), so it appends exactly where
/// opening the path for appending each time would. A line is written whole or not at all, and
/// the file is opened without following a link (see OpenBelow).
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  /// Appends `line` and a newline to the file at `path`, creating its folder when missing. No
  /// link is followed below `folder` (the data folder the path lies in, or empty). False when
  /// the file cannot be opened or written.
  bool appendLine(std::string_view path, std::string_view line, std::string_view folder = {});
  void close() noexcept;

 private:
  bool openFor(std::string_view path, std::string_view folder);
  [[nodiscard]] bool stillAtPath() const;

  std::string path_;
  std::string text_;  // the line and its newline, kept between writes
  int fd_ = -1;
};

}  // namespace engine
