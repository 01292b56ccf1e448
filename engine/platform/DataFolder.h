#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// Finds the folder of the game's packaged files (Resources/, StreamingAssets/ and the generated
/// songs/) without any path compiled in, so that a built or installed tree can be moved:
///   1. the folder named by the environment variable SHARKARENA_ASSETS_DIR, when it is set;
///   2. <executable's folder>/../share/sharkarena, the installed layout (P/bin, P/share);
///   3. <executable's folder>/share/sharkarena, the build tree's (build/share/sharkarena links
///      to the checkout's assets/ and to build/songs).
/// A folder counts when it holds both Resources/ and StreamingAssets/.
class DataFolder {
 public:
  static constexpr const char* kOverrideVariable = "SHARKARENA_ASSETS_DIR";

  struct Search {
    std::string folder;                ///< the folder found; empty when none would do
    std::vector<std::string> tried;    ///< each folder looked at, in order, with why it was passed over
    std::string overrideProblem;       ///< why the environment's folder was passed over, when it was
  };

  /// The search above for an executable at `executable`; `overrideFolder` is the variable's value
  /// (null or empty when unset).
  [[nodiscard]] static Search Find(const std::filesystem::path& executable, const char* overrideFolder);
  /// The running program's own file (/proc/self/exe, so a symbolic link on the PATH leads to the
  /// real tree); empty where the system does not tell.
  [[nodiscard]] static std::filesystem::path RunningExecutable();
  /// One line for a search that found nothing: every folder tried and what to do about it.
  [[nodiscard]] static std::string Failure(const Search& search);
};

}  // namespace engine
