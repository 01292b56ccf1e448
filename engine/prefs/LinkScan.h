#pragma once
#include <string>
#include <vector>

namespace engine {

/// Moves aside every symbolic link in the data folder `folder` and in the folders below it, as
/// damage is (`<name>.broken-<time>`, see MoveFileAside): the game writes nothing through a link,
/// so a log, database or event folder linked elsewhere cannot be written at the other end. The
/// folder itself may be a link the user made; only links inside it count. Returns a line for
/// the log about each link found.
std::vector<std::string> SetAsideLinks(const std::string& folder);

}  // namespace engine
