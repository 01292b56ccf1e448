#pragma once
#include <string>

namespace engine {

/// A table of functions found in a library opened at run time (SdlLibrary, CurlLibrary), as
/// filled once for the process: the functions, or why they could not be found.
template <typename Table>
struct LoadedTable {
  Table functions;
  std::string error;  // empty once filled

  /// The functions; null with `why` set to the reason when the library could not be loaded.
  [[nodiscard]] const Table* get(std::string& why) const {
    if (error.empty()) return &functions;
    why = error;
    return nullptr;
  }
};

}  // namespace engine
