#pragma once
// Private to engine/db: the connection state a Database shares with the statements it prepared.
#include <string>

struct sqlite3;

namespace engine::detail {

/// Shared by a Database and its statements, so that a statement still held after the database
/// was closed (or moved, or destroyed) finds out instead of touching a freed connection.
struct DbConnection {
  DbConnection() = default;
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  /// Closes the handle. Statements not yet finalised keep SQLite's side alive until they are.
  void close() noexcept;
  /// Records the connection's current error message (and code) as the last error.
  void captureError(int code);
  void setError(std::string text, int code);

  sqlite3* handle = nullptr;
  std::string lastError;
  int lastErrorCode = 0;  // SQLite's primary result code of the last failure, 0 for none
};

}  // namespace engine::detail
