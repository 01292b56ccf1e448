#pragma once
#include <string>

#include "game/data/RefBase.h"

/// A song of the "song" table.
class RefSong : public RefBase {
 public:
  int Index = 0;
  std::string Name;
  std::string Link;

  /// The "song" table by Index.
  static RefTable<int, RefSong> cacheMap;

  [[nodiscard]] std::string GetFirstKeyName() const override { return "Index"; }
  void LoadByLine(const D2TableMgr::Row& _value, int _line) override;
};
