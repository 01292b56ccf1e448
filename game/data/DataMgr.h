#pragma once
#include <memory>
#include <optional>

#include "game/data/SongDB.h"
#include "game/data/SongData.h"
#include "game/shell/Singleton.h"

/// The facade of the plain song store. Nothing works before Init(): the operations throw
/// std::logic_error until it has run; failing statements throw engine::DatabaseError.
class DataMgr : public Singleton<DataMgr> {
 public:
  std::unique_ptr<SongDB> songDb;

  /// Opens "song_db1.db" (a new SongDB, replacing and closing an earlier one).
  void Init();
  /// The row with this id; nullopt when there is none.
  [[nodiscard]] std::optional<SongData> GetSong(int id);
  [[nodiscard]] bool IsExist(int id);
  /// Adds the song unlocked, with score 0 and star 0, not passed.
  void AddSong(int id);
  /// Stores score and star.
  void UpdateSong(const SongData& data);
  /// Stores the first-pass flag.
  void UpdateSongFirstPass(const SongData& data);

 private:
  SongDB& Db();
};
