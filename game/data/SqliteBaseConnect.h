#pragma once
#include <string>
#include <string_view>

#include "engine/db/Database.h"

/// The connection of the versioned song store, "gamedata.db" in persistent storage.
class SqliteBaseConnect {
 public:
  static constexpr std::string_view database_name = "gamedata.db";

  std::string db_connection_string;
  engine::Database db_connection;

  /// Opens the file, copying the packaged one on first use. A damaged file is moved aside and
  /// replaced (see engine::OpenStoredDatabase); without a usable file the store lives in memory
  /// for this run. Either way the connection is open afterwards.
  void Open();
  void Close() noexcept { db_connection.close(); }
};
