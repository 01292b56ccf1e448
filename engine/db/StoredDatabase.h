#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "engine/db/Fwd.h"

namespace engine {

/// How OpenStoredDatabase came by the database it opened.
struct StoredDatabaseOpen {
  /// The file now open, or Database::kInMemory when no file could be used.
  std::string path;
  /// The file was already in storage when the call began.
  bool existed = false;
  /// Bytes of the packaged copy written to `path` (a first start, or a damaged file replaced).
  std::optional<size_t> copiedBytes;
  /// Where a damaged file was moved (`<path>.broken-<UTC time>[-n]`).
  std::optional<std::string> setAside;
  /// No usable file: the database lives in memory for this run and nothing is saved.
  bool inMemory = false;
};

/// Opens the database `name` kept in `folder` (the persistent storage folder), making it on first
/// use from the packaged copy `packagedFolder/name`; a missing packaged copy gives an empty
/// (new) database. Copies are written with WriteFileAtomically, so a crash during the copy leaves
/// no half file that a later start would take for the player's data.
///
/// A file that is not a database or fails the integrity check is renamed to
/// `<path>.broken-<UTC time>[-n]` (never over an earlier one), reported in one error line, and
/// replaced by a fresh copy. Whatever goes wrong, `db` ends up open: when no file can be used (no
/// folder given, the file is locked or unreadable, a damaged one cannot be moved aside) it is
/// reported and the database lives in memory, leaving the file as it is. Main thread only.
StoredDatabaseOpen OpenStoredDatabase(Database& db, const std::string& folder, const std::string& name,
                                      const std::string& packagedFolder);

}  // namespace engine
