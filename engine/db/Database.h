#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/db/Statement.h"

namespace engine {

namespace detail {
struct DbConnection;
}

/// What an integrity check found.
enum class DatabaseHealth {
  Sound,        ///< the file is an intact database (an empty file counts: it is a new database)
  Damaged,      ///< not a database, or its pages are inconsistent
  Unavailable,  ///< the check could not run (locked, I/O error, closed); says nothing about the file
};

/// One SQLite connection. Values reach SQL only through a Statement's bound parameters: exec()
/// is for fixed text such as a CREATE TABLE, never for text assembled from values.
/// Main thread only, like everything that uses it.
class Database {
 public:
  /// The path that opens a private database in memory.
  static constexpr std::string_view kInMemory = ":memory:";

  Database();
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Opens the file at `path`, creating an empty one when it is missing; closes an open database
  /// first. SQLite reads nothing yet, so a file that is not a database opens fine: the first
  /// statement (or checkIntegrity) finds out.
  [[nodiscard]] bool open(const std::string& path);
  /// Closes the connection. Statements still held fail from now on and release it when dropped.
  void close() noexcept;
  [[nodiscard]] bool isOpen() const noexcept;
  /// The path given to the last successful open; empty while closed.
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

  /// Runs parameterless SQL (one statement or several separated by semicolons).
  [[nodiscard]] bool exec(std::string_view sql);
  /// Prepares exactly one statement; text after it other than whitespace or comments is refused,
  /// so a second statement can never ride along. An invalid Statement on failure.
  [[nodiscard]] Statement prepare(std::string_view sql);

  /// BEGIN IMMEDIATE: takes the write lock at once, so a write in the middle of the transaction
  /// cannot fail for want of it. Transaction is the scoped form.
  [[nodiscard]] bool begin();
  [[nodiscard]] bool commit();
  /// Rolls back the open transaction, if any.
  void rollback() noexcept;
  [[nodiscard]] bool inTransaction() const noexcept;

  /// The `user_version` header value; nullopt when it cannot be read.
  [[nodiscard]] std::optional<int> userVersion();
  [[nodiscard]] bool setUserVersion(int version);

  /// Rows inserted, changed or deleted by the last finished INSERT, UPDATE or DELETE.
  [[nodiscard]] int changes() const noexcept;

  /// Runs SQLite's full integrity check. `problem`, when given, receives what was wrong (the
  /// first few findings) or why the check could not run.
  [[nodiscard]] DatabaseHealth checkIntegrity(std::string* problem = nullptr);

  /// SQLite's message for the last failure on this connection (or of open); empty if none yet.
  [[nodiscard]] const std::string& lastError() const noexcept;

 private:
  std::shared_ptr<detail::DbConnection> connection_;
  std::string path_;
};

}  // namespace engine
