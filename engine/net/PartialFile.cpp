#include "engine/net/PartialFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "engine/platform/StorageFlush.h"

namespace engine {

namespace {

std::string ErrorText(int err) { return std::generic_category().message(err); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

PartialFile::~PartialFile() { discard(); }

bool PartialFile::open(std::string& error) {
  if (path_.empty() || path_.back() == '/') {
    error = fmt::format("cannot download to \"{}\": the path names a folder, not a file", path_);
    return false;
  }
  // pid and counter keep parallel downloads apart; O_EXCL settles a leftover whose pid came back.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = fmt::format("{}.tmp.{}.{}", path_, ::getpid(), counter.fetch_add(1));
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  error = fmt::format("cannot create a temporary file next to {}: {}", path_, ErrorText(errno));
  temp_.clear();
  return false;
}

bool PartialFile::write(std::string_view bytes, std::string& error) {
  if (maxBytes_ > 0 && written_ + bytes.size() > maxBytes_) {
    error = fmt::format("the download is larger than the cap of {} bytes; it was stopped there", maxBytes_);
    return false;
  }
  if (fd_ < 0 && !open(error)) return false;
  written_ += bytes.size();
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, std::min<size_t>(left, size_t{1} << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = fmt::format("cannot write the temporary file {}: {}", temp_, ErrorText(errno));
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool PartialFile::commit(std::string& error) {
  if (fd_ < 0 && !open(error)) return false;  // an empty download still makes an (empty) file
  int err = 0;
  const char* step = nullptr;
  if (::fsync(fd_) != 0) {
    err = errno;
    step = "flush";
  }
  if (::close(fd_) != 0 && !step) {
    err = errno;
    step = "close";
  }
  fd_ = -1;
  if (!step && check_ && !check_(temp_, error)) {
    discard();
    return false;
  }
  if (!step && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = fmt::format("cannot rename {} to {}: {}", temp_, path_, ErrorText(errno));
    discard();
    return false;
  }
  if (step) {
    error = fmt::format("cannot {} the temporary file {}: {}", step, temp_, ErrorText(err));
    discard();
    return false;
  }
  temp_.clear();  // it is the final file now: nothing to discard

  // Flushing the folder makes the rename itself survive a power loss. Some file systems cannot
  // flush a folder; the rename is then as durable as they allow, and the download counts as done.
  int dir = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  StorageFlush::Written();
  return true;
}

void PartialFile::discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace engine
