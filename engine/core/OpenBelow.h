#pragma once
#include <sys/types.h>

#include <string_view>

namespace engine {

/// Opens `path` for writing the way every file in the data folder is opened: a symbolic link at
/// its final name is refused (ELOOP), and when `path` lies below `folder`, so is one at any
/// folder in between, so nothing written there can land outside. `folder` itself may be a link
/// the user made. Returns the descriptor (close-on-exec), or -1 with errno set. `flags` are
/// open(2)'s.
int OpenBelow(std::string_view folder, std::string_view path, int flags, mode_t mode = 0666);

}  // namespace engine
