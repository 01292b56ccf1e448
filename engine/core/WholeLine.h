#pragma once
#include <string_view>

namespace engine {

/// Appends `line` (ending in its newline) to the end of the file open at `fd`. When the disk fills
/// part way through, the part written is cut off again, so the file ends with its last whole
/// line: tools read such files line by line. False with `error` (an errno value) when the line
/// could not be written. On a pipe or a terminal nothing can be cut; there the system writes a
/// short line whole or not at all anyway.
bool WriteWholeLine(int fd, std::string_view line, int& error);

}  // namespace engine
