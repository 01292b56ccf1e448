#pragma once
#include <optional>
#include <string_view>

#include "game/data/SongData.h"

class DataCtrl;

/// The song operations of the versioned store, on the connection of the DataCtrl that holds it.
/// Failing statements throw engine::DatabaseError, except IsSongExist, which answers false.
class SongSqlite {
 public:
  static constexpr std::string_view TABLE_NAME = "Song";
  static constexpr std::string_view KEY_ID = "id";
  static constexpr std::string_view KEY_SCORE = "score";
  static constexpr std::string_view KEY_STAR = "star";
  static constexpr std::string_view KEY_UNLOCK = "isUnlock";
  static constexpr std::string_view KEY_FIRSTPASS = "isFirstPass";
  /// Songs the version-1 step unlocks.
  static constexpr int defaultSongNum = 3;

  explicit SongSqlite(DataCtrl& owner) noexcept : owner_(owner) {}
  SongSqlite(const SongSqlite&) = delete;
  SongSqlite& operator=(const SongSqlite&) = delete;

  /// The migration step that brings the store to `version`; only version 1 has one.
  void HandleVersion(int version);
  /// Makes the Song table if it is missing and adds the rows 1 to defaultSongNum (score 0,
  /// star 0, unlocked, not passed) that are not there yet.
  void Version1();
  /// Inserts the record's row; an id already present throws.
  void Add(const SongData& song);
  /// The row with this id; nullopt when there is none.
  [[nodiscard]] std::optional<SongData> GetSong(int id);
  /// Whether the row exists; a failing query is logged as a warning and answers false.
  [[nodiscard]] bool IsSongExist(int id);
  /// Sets score, star and isFirstPass of the record's row.
  void UpdateSong(const SongData& songData);

 private:
  DataCtrl& owner_;
};
