#pragma once
#include <string>

#include "game/data/RefBase.h"

/// A number-unit suffix (thousands, millions, ...) of the "units" table.
class RefUnits : public RefBase {
 public:
  int UnitsID = 0;
  std::string Part;

  /// The "units" table by UnitsID.
  static RefTable<int, RefUnits> cacheMap;

  [[nodiscard]] std::string GetFirstKeyName() const override { return "UnitsID"; }
  void LoadByLine(const D2TableMgr::Row& _value, int _line) override;

  /// The record under `taskId`; null (reported) when there is none.
  [[nodiscard]] static const RefUnits* GetRef(int taskId);
};
