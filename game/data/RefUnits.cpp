/*
 * Fills unit records from table rows and looks them up by id.
 */
#include "game/data/RefUnits.h"

#include "engine/core/Log.h"

RefTable<int, RefUnits> RefUnits::cacheMap;

void RefUnits::LoadByLine(const D2TableMgr::Row& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  UnitsID = GetInt("UnitsID");
  Part = GetString("Part");
}

const RefUnits* RefUnits::GetRef(int taskId) {
  auto it = cacheMap.find(taskId);
  if (it == cacheMap.end()) {
    engine::Log::Error("error RefUnits key:" + std::to_string(taskId));
    return nullptr;
  }
  // Points into cacheMap: the caller does not own the record.
  return &it->second;
}
