#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// A download's destination while its bytes arrive. They go to a temporary file next to the final
/// path (`<name>.tmp.<pid>.<n>`, the same form WriteFileAtomically uses, so the folder's writer
/// clears what a killed process left with RemoveAtomicWriteLeftoversIn), and that file takes the
/// final name only in commit(). Until then, and whenever the download fails, the final path keeps
/// what it held before: a half-written file never appears under it.
///
/// Every transport writes its downloads through this class, so the size cap and the check of
/// the complete body hold whichever backend fetched the bytes.
class PartialFile {
 public:
  /// Looks at the complete temporary file before it takes the final name; false (with the
  /// reason in `why`) keeps it from ever appearing there.
  using Check = std::function<bool(const std::string& tempPath, std::string& why)>;

  /// `maxBytes` 0: no size cap.
  explicit PartialFile(std::string path, uint64_t maxBytes = 0, Check check = {})
      : path_(std::move(path)), maxBytes_(maxBytes), check_(std::move(check)) {}
  /// Removes the temporary file unless it was committed.
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  /// Appends to the temporary file, creating it on the first call. On failure stores a sentence
  /// naming the step and the cause in `error`; passing the size cap is a failure too.
  bool write(std::string_view bytes, std::string& error);
  /// Flushes the temporary file to the disk, runs the check on it, and renames it over the final
  /// path (an empty file when nothing was written). On failure, the check's included, nothing is
  /// left behind and the final path is untouched.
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
  uint64_t maxBytes_ = 0;
  uint64_t written_ = 0;
  Check check_;
};

}  // namespace engine
