/*
 * Fills a room record from the table row that RefBase::LoadByLine sets first.
 */
#include "game/data/RefRoom.h"

RefTable<int, RefRoom> RefRoom::cacheMap;

void RefRoom::LoadByLine(const D2TableMgr::Row& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Index = GetInt("Index");
  Name = GetString("Name");
  ObjectNumber = GetInt("ObjectNumber");
}
