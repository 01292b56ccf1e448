#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Replaces the file at `path` with `bytes` so that, whatever happens (the process is killed, the
/// machine loses power), the file holds either its old contents or the new ones in full, never a
/// mixture or a truncated file.
///
/// The bytes go to a fresh temporary file in the same folder (`<name>.tmp.<pid>.<n>`), which is
/// flushed to the disk, renamed over `path`, and then the folder itself is flushed so that the
/// rename survives a power loss. A symbolic link at `path` is replaced, not followed. The new file
/// gets the usual permissions for new files (0666 minus the umask).
///
/// On failure returns false, leaves no temporary file behind and, when `error` is given, stores a
/// sentence naming the step and the cause there. False with the new contents already in place is
/// possible only when the final flush of the folder fails. Safe to call from several threads and
/// processes at once, also for the same path (the last rename wins).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

/// Removes temporary files that WriteFileAtomically left next to `path` when a process was killed
/// in the middle of a write. Only for callers that know no other writer of `path` is running (a
/// running write would fail). Returns the number of files removed.
int RemoveAtomicWriteLeftovers(const std::string& path);
/// The same for every file of `folder` (not its subfolders): removes each `<name>.tmp.<pid>.<n>`
/// there, whoever wrote it (WriteFileAtomically, a download's PartialFile). Only for the one
/// writer of the folder. Returns the number of files removed.
int RemoveAtomicWriteLeftoversIn(const std::string& folder);

/// Renames a damaged file to `<file>.broken-<UTC yyyymmdd-hhmmss>[-n]`, a name no earlier damaged
/// file holds (never replacing one); returns the new name, or nullopt with `error` set.
std::optional<std::string> MoveFileAside(const std::string& file, std::string& error);

}  // namespace engine
