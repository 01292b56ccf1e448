/*
 * Fills a song record; the base call must precede the column reads.
 */
#include "game/data/RefSong.h"

RefTable<int, RefSong> RefSong::cacheMap;

void RefSong::LoadByLine(const D2TableMgr::Row& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Index = GetInt("Index");
  Name = GetString("Name");
  Link = GetString("Link");
}
