/*
 * Keeps one descriptor and its path between calls: each append first checks or reopens them, then
 * writes, and a failed write closes the descriptor so that the next call starts over.
 */
#include "engine/core/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/OpenBelow.h"
#include "engine/core/WholeLine.h"

namespace engine {

AppendFile::~AppendFile() { close(); }

void AppendFile::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AppendFile::stillAtPath() const {
  // Device and inode together identify a file. lstat does not follow a link, so a link put at the
  // path counts as a different file and forces a reopen.
  struct stat open {};
  struct stat named {};
  return ::fstat(fd_, &open) == 0 && ::lstat(path_.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool AppendFile::openFor(std::string_view path, std::string_view folder) {
  if (fd_ >= 0 && path == path_ && stillAtPath()) return true;
  close();
  path_.assign(path);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  fd_ = OpenBelow(folder, path_, O_WRONLY | O_CREAT | O_APPEND);
  return fd_ >= 0;
}

bool AppendFile::appendLine(std::string_view path, std::string_view line, std::string_view folder) {
  if (!openFor(path, folder)) return false;
  text_.assign(line);
  text_ += '\n';
  int error = 0;
  const bool written = WriteWholeLine(fd_, text_, error);
  if (!written) close();  // the next write tries the path afresh
  return written;
}

}  // namespace engine
