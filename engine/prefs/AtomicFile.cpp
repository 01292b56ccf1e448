#include "engine/prefs/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <ctime>
#include <system_error>

#include "engine/platform/StorageFlush.h"

namespace engine {

namespace {

constexpr std::string_view kTempMarker = ".tmp.";

std::string ErrorText(int err) { return std::generic_category().message(err); }

struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath Split(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// "<digits>.<digits>": the pid and counter part of a temporary name.
bool IsTempSuffix(std::string_view s) {
  size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size()) return false;
  auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(s.substr(0, dot)) && digits(s.substr(dot + 1));
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Large single writes are split: Linux moves at most about 2 GiB per call anyway.
    ssize_t n = ::write(fd, p, std::min<size_t>(left, size_t{1} << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolder(const std::string& folder, int& err) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  int rc = ::fsync(fd);
  // Some file systems cannot flush a folder at all; the rename is then as durable as they allow.
  bool ok = rc == 0 || errno == EINVAL || errno == ENOTSUP;
  if (!ok) err = errno;
  ::close(fd);
  return ok;
}

// Renames `from` to `to` unless `to` exists; sets errno to EEXIST when it does.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // The file system cannot rename without replacing: check first. Only another process doing
  // the same in the same second could slip in between.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  const SplitPath where = Split(path);
  if (where.name.empty()) {
    SetError(error, fmt::format("cannot write \"{}\": the path names a folder, not a file", path));
    return false;
  }

  // pid plus a per-process counter keeps concurrent writers apart; O_EXCL settles the rest (a
  // leftover from a killed process whose pid came back).
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = fmt::format("{}{}{}.{}", path, kTempMarker, ::getpid(), counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(error, fmt::format("cannot create a temporary file next to {}: {}", path, ErrorText(errno)));
    return false;
  }

  int err = 0;
  const char* step = nullptr;
  if (!WriteAll(fd, bytes, err)) {
    step = "write";
  } else if (::fsync(fd) != 0) {
    err = errno;
    step = "flush";
  }
  if (::close(fd) != 0 && !step) {
    err = errno;
    step = "close";
  }
  if (step) {
    ::unlink(temp.c_str());
    SetError(error, fmt::format("cannot {} the temporary file {}: {}", step, temp, ErrorText(err)));
    return false;
  }

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    SetError(error, fmt::format("cannot rename {} to {}: {}", temp, path, ErrorText(err)));
    return false;
  }

  if (!SyncFolder(where.folder, err)) {
    SetError(error, fmt::format("{} is written, but its folder could not be flushed to the disk: {}", path,
                                ErrorText(err)));
    return false;
  }
  StorageFlush::Written();
  return true;
}

namespace {

// Removes the entries of `folder` whose names are `<prefix>.tmp.<digits>.<digits>` for some
// non-empty prefix, or that prefix exactly when `onlyPrefix` is given.
int RemoveLeftovers(const std::string& folder, std::string_view onlyPrefix) {
  int removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The pid and counter follow the last marker; the name before it may hold ".tmp." itself.
    const size_t at = name.rfind(kTempMarker);
    if (at == std::string::npos || at == 0) continue;
    if (!onlyPrefix.empty() && std::string_view(name).substr(0, at) != onlyPrefix) continue;
    if (!IsTempSuffix(std::string_view(name).substr(at + kTempMarker.size()))) continue;
    std::error_code removeError;
    if (it->is_regular_file(removeError) && std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace

int RemoveAtomicWriteLeftovers(const std::string& path) {
  const SplitPath where = Split(path);
  if (where.name.empty()) return 0;
  return RemoveLeftovers(where.folder, where.name);
}

int RemoveAtomicWriteLeftoversIn(const std::string& folder) { return RemoveLeftovers(folder, {}); }

std::optional<std::string> MoveFileAside(const std::string& file, std::string& error) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = fmt::format("{}.broken-{}", file, stamp);
  for (int n = 1; n <= 1000; ++n) {
    std::string target = n == 1 ? base : fmt::format("{}-{}", base, n);
    if (RenameWithoutReplacing(file, target)) return target;
    if (errno != EEXIST) {
      error = ErrorText(errno);
      return std::nullopt;
    }
  }
  error = "every name for it is taken";
  return std::nullopt;
}

}  // namespace engine
