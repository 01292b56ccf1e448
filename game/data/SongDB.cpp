/*
 * Keeps song progress rows on the connection that the SqliteHelper base constructor opens, so the
 * database is ready before the constructor body here runs. Each operation prepares one statement
 * and binds its values, then runs it to the end or steps it, or hands it back unstepped. Prepare
 * and Run turn a failure into a DatabaseError that carries the operation's name; IsRowExist
 * prepares for itself because it has to answer instead of throwing.
 */
#include "game/data/SongDB.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/db/DatabaseError.h"
#include "engine/db/Transaction.h"
#include "game/data/SongData.h"

namespace {

// Column order matters, because SongData::FromRow reads a SELECT * by position. In SQLite an INT
// PRIMARY KEY, unlike INTEGER PRIMARY KEY, is not filled in automatically, so an insert has to
// give the id.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS Song ( id INT PRIMARY KEY, score INT, star INT, isUnlock INT, isFirstPass "
    "INT)";

}  // namespace

SongDB::SongDB() {
  // Table and version change together, so a crash in between cannot leave a version-1 file
  // without its table.
  {
    engine::Transaction schema(db_connection);
    // The steps run left to right and stop at the first failure, so commit is reached only after
    // both the table and the version were written.
    if (!schema.active() || !db_connection.exec(kCreateTable) || !db_connection.setUserVersion(DB_VERSION) ||
        !schema.commit()) {
      throw engine::DatabaseError("SongDB: cannot prepare the Song table: " + db_connection.lastError());
    }
  }
  const std::optional<int> version = db_connection.userVersion();
  if (!version) throw engine::DatabaseError("SongDB: cannot read the version: " + db_connection.lastError());
  engine::Log::Info("version " + std::to_string(*version));
}

void SongDB::addData(const SongData& song) {
  engine::Statement insert = Prepare(
      fmt::format("INSERT INTO {} ({}, {}, {}, {}, {}) VALUES (:id, :score, :star, :unlock, :firstPass)",
                  TABLE_NAME, KEY_ID, KEY_SCORE, KEY_STAR, KEY_UNLOCK, KEY_FIRSTPASS),
      "SongDB.addData");
  insert.bindInt(":id", song.id);
  insert.bindInt(":score", song.score);
  insert.bindInt(":star", song.star);
  // Flags are stored as 1 or 0 because SongData::FromRow counts only 1 as set.
  insert.bindInt(":unlock", song.isUnlock ? 1 : 0);
  insert.bindInt(":firstPass", song.isFisrtPass ? 1 : 0);
  Run(insert, "SongDB.addData");
  engine::Log::Info("query count " + std::to_string(db_connection.changes()));
}

engine::Statement SongDB::getDataById(int id) {
  engine::Statement select =
      Prepare(fmt::format("SELECT * FROM {} WHERE {} = ?1", TABLE_NAME, KEY_ID), "SongDB.getDataById");
  select.bindInt(1, id);
  // The statement leaves bound but not stepped: a failed prepare throws here, while an error in
  // stepping shows up only at the caller.
  return select;
}

void SongDB::deleteDataById(int id) {
  engine::Statement remove =
      Prepare(fmt::format("DELETE FROM {} WHERE {} = ?1", TABLE_NAME, KEY_ID), "SongDB.deleteDataById");
  remove.bindInt(1, id);
  // An id without a row matches nothing, which still counts as success.
  Run(remove, "SongDB.deleteDataById");
}

bool SongDB::IsRowExist(int id) {
  engine::Statement exists = db_connection.prepare(
      fmt::format("SELECT EXISTS (SELECT 1 FROM {} WHERE {} = ?1)", TABLE_NAME, KEY_ID));
  if (!exists) {
    engine::Log::Warning("SongDB.IsRowExist: " + db_connection.lastError());
    return false;
  }
  exists.bindInt(1, id);
  // SELECT EXISTS yields one row holding 0 or 1 even when nothing matches, so any other result is
  // an error and not a missing song.
  if (exists.step() != engine::StepResult::Row) {
    engine::Log::Warning("SongDB.IsRowExist: " + exists.lastError());
    return false;
  }
  return exists.columnInt(0) == 1;
}

void SongDB::UpdateData(const SongData& data) {
  // An UPDATE never inserts: without a row for this id nothing changes and nothing is thrown. The
  // two flag columns keep their values.
  engine::Statement update = Prepare(fmt::format("UPDATE {} SET {} = :score, {} = :star WHERE {} = :id",
                                                 TABLE_NAME, KEY_SCORE, KEY_STAR, KEY_ID),
                                     "SongDB.UpdateData");
  update.bindInt(":score", data.score);
  update.bindInt(":star", data.star);
  update.bindInt(":id", data.id);
  Run(update, "SongDB.UpdateData");
}

void SongDB::UpdateFirstPass(const SongData& data) {
  engine::Statement update =
      Prepare(fmt::format("UPDATE {} SET {} = :firstPass WHERE {} = :id", TABLE_NAME, KEY_FIRSTPASS, KEY_ID),
              "SongDB.UpdateFirstPass");
  update.bindInt(":firstPass", data.isFisrtPass ? 1 : 0);
  update.bindInt(":id", data.id);
  Run(update, "SongDB.UpdateFirstPass");
}
