#pragma once
#include <string>
#include <string_view>

#include "engine/db/Database.h"

/// The connection of the plain song store, "song_db1.db" in persistent storage; SongDB builds
/// the song operations on it. Operations that fail throw engine::DatabaseError.
class SqliteHelper {
 public:
  static constexpr std::string_view database_name = "song_db1.db";

  std::string db_connection_string;
  engine::Database db_connection;
  /// The file was already in storage when the helper was made.
  bool IsExistDataBase = false;

  /// Opens the file, copying the packaged one on first use. A damaged file is moved aside and
  /// replaced (see engine::OpenStoredDatabase); without a usable file the store lives in memory.
  SqliteHelper();
  virtual ~SqliteHelper() = default;
  SqliteHelper(const SqliteHelper&) = delete;
  SqliteHelper& operator=(const SqliteHelper&) = delete;

  /// A new statement on the connection.
  [[nodiscard]] engine::Statement getDbCommand(std::string_view sql);
  // The table operations take one of the store's own table names; a name that is not a plain
  // identifier is refused (thrown), never pasted into SQL.
  /// A reader over every row of the table.
  [[nodiscard]] engine::Statement getAllData(std::string_view table_name);
  /// Drops the table if it exists.
  void deleteAllData(std::string_view table_name);
  /// A reader whose one row holds the greatest id plus 1, or 0 for an empty table.
  [[nodiscard]] engine::Statement getNumOfRows(std::string_view table_name);
  void close() noexcept;

 protected:
  /// Prepares `sql` or throws DatabaseError naming `what` and SQLite's message.
  engine::Statement Prepare(std::string_view sql, std::string_view what);
  /// Runs a prepared statement to its end or throws.
  static void Run(engine::Statement& statement, std::string_view what);
};
