#pragma once
#include <string>
#include <string_view>

namespace engine {

/// A download's destination while its bytes arrive. They go to a temporary file next to the final
/// path (`<name>.tmp.<pid>.<n>`, the same form WriteFileAtomically uses, so
/// RemoveAtomicWriteLeftovers also clears what a killed process left), and that file takes the
/// final name only in commit(). Until then, and whenever the download fails, the final path keeps
/// what it held before: a half-written file never appears under it.
class PartialFile {
 public:
  explicit PartialFile(std::string path) : path_(std::move(path)) {}
  /// Removes the temporary file unless it was committed.
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  /// Appends to the temporary file, creating it on the first call. On failure stores a sentence
  /// naming the step and the cause in `error`.
  bool write(std::string_view bytes, std::string& error);
  /// Flushes the temporary file to the disk and renames it over the final path (an empty file when
  /// nothing was written). On failure nothing is left behind and the final path is untouched.
  bool commit(std::string& error);
  /// Removes the temporary file; the final path is untouched.
  void discard() noexcept;

  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  /// Empty until the first write.
  [[nodiscard]] const std::string& tempPath() const noexcept { return temp_; }

 private:
  bool open(std::string& error);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

}  // namespace engine
