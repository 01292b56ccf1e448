/*
 * Passes each song operation on to one owned store, reached through Db(), so a call before Init()
 * throws instead of using a null pointer.
 */
#include "game/data/DataMgr.h"

#include <stdexcept>

#include "engine/db/DatabaseError.h"

void DataMgr::Init() {
  // The old store closes before the new one opens the same file.
  songDb.reset();
  // If this constructor throws, songDb stays null and later operations throw std::logic_error.
  songDb = std::make_unique<SongDB>();
}

SongDB& DataMgr::Db() {
  if (!songDb) throw std::logic_error("DataMgr used before Init(): call DataMgr::Instance().Init() first");
  return *songDb;
}

std::optional<SongData> DataMgr::GetSong(int id) {
  engine::Statement rows = Db().getDataById(id);
  // One step is enough, as only the first row is read; a failed step must not pass for a missing
  // song.
  switch (rows.step()) {
    case engine::StepResult::Row: return SongData::FromRow(rows);
    case engine::StepResult::Done: return std::nullopt;
    case engine::StepResult::Error: break;
  }
  throw engine::DatabaseError("DataMgr.GetSong: " + rows.lastError());
}

bool DataMgr::IsExist(int id) { return Db().IsRowExist(id); }

void DataMgr::AddSong(int id) { Db().addData(SongData(id, 0, 0, true, false)); }

void DataMgr::UpdateSong(const SongData& data) { Db().UpdateData(data); }

void DataMgr::UpdateSongFirstPass(const SongData& data) { Db().UpdateFirstPass(data); }
