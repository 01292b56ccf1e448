/*
 * Creates, seeds, reads and updates song rows on the connection that DataCtrl holds; nothing here
 * opens it, so it must be open before the first call. Each operation gets its statement from
 * GetDBCommand, tests it for a failed prepare, binds the values and then steps it. Migrations
 * enter through HandleVersion, and the version 1 step makes the table before its loop queries and
 * fills it.
 */
#include "game/data/SongSqlite.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/db/DatabaseError.h"
#include "game/data/DataCtrl.h"

namespace {

constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS Song ( id INT PRIMARY KEY, score INT, star INT, isUnlock INT, isFirstPass "
    "INT)";

// Takes the message from the statement itself. After a failed prepare there is no usable
// statement, so the callers read the connection's last error in that case.
void Run(engine::Statement& statement, std::string_view what) {
  if (!statement.run()) throw engine::DatabaseError(fmt::format("{}: {}", what, statement.lastError()));
}

}  // namespace

void SongSqlite::HandleVersion(int version) {
  switch (version) {
    case 1: Version1(); break;
    // A version without a step passes silently; HandleVersion(2), for example, changes nothing.
    default: break;
  }
}

void SongSqlite::Version1() {
  engine::Statement create = owner_.GetDBCommand(kCreateTable);
  if (!create)
    throw engine::DatabaseError("SongSqlite.Version1: " + owner_.connect.db_connection.lastError());
  Run(create, "SongSqlite.Version1");
  // Ids run from 1 to 3. If only row 2 is there already, rows 1 and 3 are added and row 2 stays
  // untouched.
  for (int id = 1; id <= defaultSongNum; ++id) {
    // A row already there keeps its progress: inserting over it would fail the whole step, and
    // the same failure would come back at every start.
    if (IsSongExist(id)) continue;
    // IsSongExist also answers false when its query fails, so Add may then meet an existing id and
    // throw, which ends the step.
    Add(SongData(id, 0, 0, true, false));
  }
}

void SongSqlite::Add(const SongData& song) {
  engine::Statement insert = owner_.GetDBCommand(
      fmt::format("INSERT INTO {} ({}, {}, {}, {}, {}) VALUES (:id, :score, :star, :unlock, :firstPass)",
                  TABLE_NAME, KEY_ID, KEY_SCORE, KEY_STAR, KEY_UNLOCK, KEY_FIRSTPASS));
  if (!insert) throw engine::DatabaseError("SongSqlite.Add: " + owner_.connect.db_connection.lastError());
  insert.bindInt(":id", song.id);
  insert.bindInt(":score", song.score);
  insert.bindInt(":star", song.star);
  insert.bindInt(":unlock", song.isUnlock ? 1 : 0);
  insert.bindInt(":firstPass", song.isFisrtPass ? 1 : 0);
  Run(insert, "SongSqlite.Add");
}

std::optional<SongData> SongSqlite::GetSong(int id) {
  engine::Statement select =
      owner_.GetDBCommand(fmt::format("SELECT * FROM {} WHERE {} = ?1", TABLE_NAME, KEY_ID));
  if (!select) throw engine::DatabaseError("SongSqlite.GetSong: " + owner_.connect.db_connection.lastError());
  select.bindInt(1, id);
  // The id is the primary key, so a single step settles it: Row is the song, Done means there is
  // none, and Error leaves the switch for the throw below.
  switch (select.step()) {
    case engine::StepResult::Row: return SongData::FromRow(select);
    case engine::StepResult::Done: return std::nullopt;
    case engine::StepResult::Error: break;
  }
  throw engine::DatabaseError("SongSqlite.GetSong: " + select.lastError());
}

bool SongSqlite::IsSongExist(int id) {
  engine::Statement exists =
      owner_.GetDBCommand(fmt::format("SELECT EXISTS (SELECT 1 FROM {} WHERE {} = ?1)", TABLE_NAME, KEY_ID));
  if (!exists) {
    engine::Log::Warning("SongSqlite.IsSongExist: " + owner_.connect.db_connection.lastError());
    return false;
  }
  exists.bindInt(1, id);
  // EXISTS gives a row for a missing id too, so no row here means the query failed.
  if (exists.step() != engine::StepResult::Row) {
    engine::Log::Warning("SongSqlite.IsSongExist: " + exists.lastError());
    return false;
  }
  return exists.columnInt(0) == 1;
}

void SongSqlite::UpdateSong(const SongData& songData) {
  // The unlock flag is not among the written columns, so a change to it in the record does not
  // reach the table. An id without a row updates nothing and raises no error.
  engine::Statement update =
      owner_.GetDBCommand(fmt::format("UPDATE {} SET {} = :score, {} = :star, {} = :firstPass WHERE {} = :id",
                                      TABLE_NAME, KEY_SCORE, KEY_STAR, KEY_FIRSTPASS, KEY_ID));
  if (!update)
    throw engine::DatabaseError("SongSqlite.UpdateSong: " + owner_.connect.db_connection.lastError());
  update.bindInt(":score", songData.score);
  update.bindInt(":star", songData.star);
  update.bindInt(":firstPass", songData.isFisrtPass ? 1 : 0);
  update.bindInt(":id", songData.id);
  Run(update, "SongSqlite.UpdateSong");
}
