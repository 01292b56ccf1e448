/*
 * Repeats partial writes until the line is complete, and on failure truncates a seekable file back
 * to its earlier length.
 */
#include "engine/core/WholeLine.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

bool WriteWholeLine(int fd, std::string_view line, int& error) {
  const off_t start = ::lseek(fd, 0, SEEK_END);  // -1 on a pipe or a terminal
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      error = n < 0 ? errno : ENOSPC;
      if (done > 0 && start >= 0 && ::ftruncate(fd, start) == 0) (void)::lseek(fd, start, SEEK_SET);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace engine
