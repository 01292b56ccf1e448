#pragma once
#include <string>

#include "game/data/RefBase.h"

/// A room of the "room" table.
class RefRoom : public RefBase {
 public:
  int Index = 0;
  std::string Name;
  int ObjectNumber = 0;

  /// The "room" table by Index.
  static RefTable<int, RefRoom> cacheMap;

  [[nodiscard]] std::string GetFirstKeyName() const override { return "Index"; }
  void LoadByLine(const D2TableMgr::Row& _value, int _line) override;
};
