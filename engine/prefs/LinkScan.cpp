/*
 * Collects the symbolic links below a folder, then renames each one and reports the outcome.
 * Renaming waits until the walk is over, so the directories do not change under the iterator. A
 * link that cannot be moved still gets its line, and the rest are still tried.
 */
#include "engine/prefs/LinkScan.h"

#include <fmt/format.h>

#include <filesystem>

#include "engine/prefs/AtomicFile.h"

namespace engine {

std::vector<std::string> SetAsideLinks(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> links;
  std::error_code ec;
  // The walk does not enter linked folders; the links are renamed once it is done.
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
  // A walk error ends the loop, but links found before it are still handled.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    if (it->is_symlink(statusError)) links.push_back(it->path());
  }
  std::vector<std::string> report;
  for (const fs::path& link : links) {
    std::error_code readError;
    // Read before the move, while the link still has this name; a failed read only leaves the
    // target blank in the report.
    const fs::path target = fs::read_symlink(link, readError);
    const std::string name = link.lexically_relative(folder).string();
    std::string error;
    if (std::optional<std::string> moved = MoveFileAside(link.string(), error)) {
      report.push_back(
          fmt::format("Data folder: {} is a link to {}; nothing is written through a link, so it was "
                      "moved aside as {}",
                      name, target.string(), fs::path(*moved).filename().string()));
    } else {
      report.push_back(
          fmt::format("Data folder: {} is a link to {}; nothing is written through it, and it cannot be "
                      "moved aside ({})",
                      name, target.string(), error));
    }
  }
  return report;
}

}  // namespace engine
