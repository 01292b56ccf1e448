#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AppendFile.h"
#include "engine/core/JsonLine.h"

namespace engine {

/// A JSON-lines file in the application's persistent storage (<storage>/<folder>/events.jsonl),
/// and the lines of it that are also kept in memory. A line is built in line() and then
/// written; once the buffers have grown, writing allocates nothing. Without a storage folder
/// lines are kept in memory only. Main thread only.
class StoredLines {
 public:
  /// `label` starts the warning written when the file cannot be written the first time.
  StoredLines(std::string folder, std::string label);

  [[nodiscard]] JsonLine& line() noexcept { return line_; }
  /// Appends the line built to the file; `keep` holds it in memory as well.
  void write(bool keep);
  /// The file's path, or empty while there is no storage folder.
  [[nodiscard]] std::string file() const;
  /// The lines kept, oldest first.
  [[nodiscard]] std::vector<std::string_view> kept() const;
  /// Forgets the kept lines and a reported failure, and closes the file (it stays on disk).
  void reset();

 private:
  std::string folder_;
  std::string label_;
  JsonLine line_;
  std::string kept_;  // the kept lines, each ended by a newline
  AppendFile out_;
  std::string storage_;  // the storage folder `path_` was made for
  std::string path_;
  bool failureReported_ = false;
};

}  // namespace engine
