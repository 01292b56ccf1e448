#include "engine/core/OpenBelow.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace engine {

namespace {

// The part of `path` below `folder` ("a/b.txt"), or empty when it is not below it.
std::string_view Below(std::string_view folder, std::string_view path) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() || path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder ||
      path[folder.size()] != '/') {
    return {};
  }
  return path.substr(folder.size() + 1);
}

}  // namespace

int OpenBelow(std::string_view folder, std::string_view path, int flags, mode_t mode) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
  std::string_view rest = Below(folder, path);
  if (rest.empty()) return ::open(std::string(path).c_str(), flags, mode);
  // Folder by folder from the data folder down, none of them through a link: a check of the
  // path first and an open afterwards would leave a gap for a link to appear in.
  int dir = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  for (size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    const std::string name(rest.substr(0, slash));
    rest.remove_prefix(slash + 1);
    if (name.empty() || name == ".") continue;
    const int next =
        name == ".." ? -1 : ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = name == ".." ? EACCES : errno;
    ::close(dir);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    dir = next;
  }
  const int fd = ::openat(dir, std::string(rest).c_str(), flags, mode);
  const int saved = errno;
  ::close(dir);
  errno = saved;
  return fd;
}

}  // namespace engine
