#pragma once
#include "engine/db/Fwd.h"

/// One row of the Song table in memory: a song's progress.
class SongData {
 public:
  int id = 0;
  int score = 0;
  int star = 0;
  bool isUnlock = false;
  bool isFisrtPass = false;  // the first-pass flag, column isFirstPass

  SongData() = default;
  SongData(int songId, int bestScore, int stars, bool unlocked, bool firstPass);

  /// Reads the current row of a `SELECT *` on Song (columns by position: id, score, star,
  /// isUnlock, isFirstPass; a flag is set when its column holds 1).
  [[nodiscard]] static SongData FromRow(const engine::Statement& row);

  bool operator==(const SongData&) const = default;
};
