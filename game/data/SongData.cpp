/*
 * Builds a song's progress record from given values or from a row, where a flag column other than
 * 1 reads as false.
 */
#include "game/data/SongData.h"

#include "engine/db/Statement.h"

SongData::SongData(int songId, int bestScore, int stars, bool unlocked, bool firstPass)
    : id(songId), score(bestScore), star(stars), isUnlock(unlocked), isFisrtPass(firstPass) {}

SongData SongData::FromRow(const engine::Statement& row) {
  return SongData(row.columnInt(0), row.columnInt(1), row.columnInt(2), row.columnInt(3) == 1,
                  row.columnInt(4) == 1);
}
