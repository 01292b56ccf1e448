#include "engine/platform/DataFolder.h"

#include <fmt/format.h>

#include <string_view>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Why `folder` cannot serve as the packaged files' folder; empty when it can.
std::string Unusable(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fs::exists(folder, ec) ? "not a folder" : "missing";
  const bool resources = fs::is_directory(folder / "Resources", ec);
  const bool streaming = fs::is_directory(folder / "StreamingAssets", ec);
  if (!resources && !streaming) return "no Resources/ or StreamingAssets/ in it";
  if (!resources) return "no Resources/ in it";
  if (!streaming) return "no StreamingAssets/ in it";
  return {};
}

}  // namespace

DataFolder::Search DataFolder::Find(const fs::path& executable, const char* overrideFolder) {
  Search search;
  // True when `folder` will do; otherwise it joins the list of those tried, with why not.
  auto accept = [&](const fs::path& folder, std::string_view origin) {
    // The executable's path is the kernel's, free of links, so "bin/.." can be resolved by hand.
    const fs::path normal = folder.lexically_normal();
    const std::string shown = normal.string();
    const std::string why = Unusable(normal);
    if (why.empty()) {
      search.folder = shown;
      return true;
    }
    search.tried.push_back(fmt::format("{} ({}{})", shown, origin, why));
    if (!origin.empty()) search.overrideProblem = fmt::format("{} ({})", shown, why);
    return false;
  };
  if (overrideFolder && *overrideFolder) {
    std::error_code ec;
    fs::path folder = fs::absolute(overrideFolder, ec);
    if (ec) folder = overrideFolder;
    if (accept(folder, fmt::format("from {}: ", kOverrideVariable))) return search;
  }
  if (!executable.empty()) {
    const fs::path bin = executable.parent_path();
    if (accept(bin / ".." / "share" / "sharkarena", "")) return search;
    if (accept(bin / "share" / "sharkarena", "")) return search;
  }
  return search;
}

fs::path DataFolder::RunningExecutable() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

std::string DataFolder::Failure(const Search& search) {
  std::string tried;
  for (const std::string& folder : search.tried) tried += (tried.empty() ? "" : "; ") + folder;
  if (tried.empty()) tried = "none (the program's own location is unknown)";
  return fmt::format(
      "Cannot find the game's files (a folder holding Resources/ and StreamingAssets/). Tried: {}. "
      "Set {} to that folder (share/sharkarena of an installed tree or of a build tree)",
      tried, kOverrideVariable);
}

}  // namespace engine
