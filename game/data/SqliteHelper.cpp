/*
 * Opens the plain song store and gives derived classes checked ways to prepare and run statements.
 * Operations on a whole table pass its name through QuotedTableName before it enters the SQL text,
 * then go through Prepare, which throws on failure.
 */
#include "game/data/SqliteHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/db/DatabaseError.h"
#include "engine/db/StoredDatabase.h"
#include "engine/platform/Application.h"

namespace {

// Table names cannot be bound as parameters, so the only safe name is one that cannot mean
// anything but a name.
std::string QuotedTableName(std::string_view name) {
  // "Song" and "_old2" pass; an empty name, "2Song" and "Song; x" are refused. The empty test
  // comes first because front() needs a character, and the casts keep negative char values out of
  // the character tests.
  const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                     });
  if (!plain) throw engine::DatabaseError(fmt::format("\"{}\" is not a table name of the song store", name));
  return fmt::format("\"{}\"", name);
}

}  // namespace

SqliteHelper::SqliteHelper() {
  using engine::Application;
  const engine::StoredDatabaseOpen opened =
      engine::OpenStoredDatabase(db_connection, Application::persistentDataPath(), std::string(database_name),
                                 Application::streamingAssetsPath());
  IsExistDataBase = opened.existed;
  db_connection_string = "URI=file:" + opened.path;
}

// Unlike Prepare, this hands back a failed statement without throwing, so the caller has to test
// it.
engine::Statement SqliteHelper::getDbCommand(std::string_view sql) { return db_connection.prepare(sql); }

engine::Statement SqliteHelper::Prepare(std::string_view sql, std::string_view what) {
  engine::Statement statement = db_connection.prepare(sql);
  if (!statement) throw engine::DatabaseError(fmt::format("{}: {}", what, db_connection.lastError()));
  return statement;
}

void SqliteHelper::Run(engine::Statement& statement, std::string_view what) {
  if (!statement.run()) throw engine::DatabaseError(fmt::format("{}: {}", what, statement.lastError()));
}

engine::Statement SqliteHelper::getAllData(std::string_view table_name) {
  return Prepare(fmt::format("SELECT * FROM {}", QuotedTableName(table_name)), "SqliteHelper.getAllData");
}

void SqliteHelper::deleteAllData(std::string_view table_name) {
  // The table itself goes, not just its rows, so later queries on it fail until it is created
  // again.
  engine::Statement drop = Prepare(fmt::format("DROP TABLE IF EXISTS {}", QuotedTableName(table_name)),
                                   "SqliteHelper.deleteAllData");
  Run(drop, "SqliteHelper.deleteAllData");
}

engine::Statement SqliteHelper::getNumOfRows(std::string_view table_name) {
  // On an empty table max(id) is NULL, which coalesce turns into 0. Ids 1, 2 and 5 give 6, so the
  // result is the next free id above the greatest and not a row count.
  return Prepare(fmt::format("SELECT coalesce(max(id) + 1, 0) FROM {}", QuotedTableName(table_name)),
                 "SqliteHelper.getNumOfRows");
}

void SqliteHelper::close() noexcept { db_connection.close(); }
