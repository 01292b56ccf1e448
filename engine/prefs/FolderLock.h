#pragma once
#include <string>

namespace engine {

/// Marks one process as the writer of a storage folder: an exclusive lock on the folder itself,
/// held while the object lives and dropped by the system when the process ends, however it ends
/// (so a killed game never leaves the folder locked, and no lock file is left to clean up). A
/// second process, or a second lock in the same process, does not get it.
class FolderLock {
 public:
  FolderLock() = default;
  /// Tries once, without waiting; held() tells whether it was got.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  [[nodiscard]] bool held() const noexcept { return fd_ >= 0; }
  /// Not got because someone else holds it (rather than because the file could not be made).
  [[nodiscard]] bool busy() const noexcept { return busy_; }
  /// Why the lock was not got: another holder, or the folder could not be opened.
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  void release() noexcept;

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string error_;
};

}  // namespace engine
