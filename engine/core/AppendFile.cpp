/*
 * Appends lines through one stream kept open between calls. appendLine() has openFor() confirm or
 * reopen the stream first, and a failed write closes it so that no broken stream is reused.
 */
#include "engine/core/AppendFile.h"

#include <sys/stat.h>

#include <filesystem>

namespace engine {

AppendFile::~AppendFile() { close(); }

void AppendFile::close() noexcept {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool AppendFile::stillAtPath() const {
  struct stat open {};
  struct stat named {};
  // Device and inode together identify a file, so one recreated under the same name counts as
  // different. A failing stat, as after deletion, also leads to a reopen.
  return ::fstat(fileno(file_), &open) == 0 && ::stat(path_.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool AppendFile::openFor(std::string_view path) {
  if (file_ && path == path_ && stillAtPath()) return true;
  close();
  path_.assign(path);
  std::error_code ec;
  // The error is ignored because fopen below fails anyway if the folder is unusable.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  file_ = std::fopen(path_.c_str(), "a");
  return file_ != nullptr;
}

bool AppendFile::appendLine(std::string_view path, std::string_view line) {
  if (!openFor(path)) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                       std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (!written) close();  // the next write tries the path afresh
  return written;
}

}  // namespace engine
