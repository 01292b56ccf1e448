#pragma once
#include <string_view>

#include "engine/db/Statement.h"
#include "game/data/SqliteHelper.h"

class SongData;

/// The plain song store on "song_db1.db": the Song table without migrations or default rows.
/// Failing statements throw engine::DatabaseError, except IsRowExist, which answers false.
class SongDB : public SqliteHelper {
 public:
  static constexpr std::string_view TABLE_NAME = "Song";
  static constexpr std::string_view KEY_ID = "id";
  static constexpr std::string_view KEY_SCORE = "score";
  static constexpr std::string_view KEY_STAR = "star";
  static constexpr std::string_view KEY_UNLOCK = "isUnlock";
  static constexpr std::string_view KEY_FIRSTPASS = "isFirstPass";
  static constexpr int DB_VERSION = 1;

  /// Opens the file, makes the Song table if it is missing and sets the version to DB_VERSION.
  SongDB();

  /// Inserts the record's row; an id already present throws.
  void addData(const SongData& song);
  /// A reader over the rows with this id (at most one), not yet stepped.
  [[nodiscard]] engine::Statement getDataById(int id);
  void deleteDataById(int id);
  /// Whether the row exists; a failing query is logged as a warning and answers false.
  [[nodiscard]] bool IsRowExist(int id);
  /// Sets score and star of the record's row.
  void UpdateData(const SongData& data);
  /// Sets isFirstPass of the record's row.
  void UpdateFirstPass(const SongData& data);
};
