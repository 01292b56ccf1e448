#pragma once
#include <string>
#include <string_view>

#include "game/data/D2TableMgr.h"

/// The base of every reference-table record. A record class names its key column and reads its
/// own columns from the row being loaded with GetInt and GetString.
class RefBase {
 public:
  RefBase() = default;
  virtual ~RefBase() = default;
  RefBase(const RefBase&) = default;
  RefBase& operator=(const RefBase&) = default;
  RefBase(RefBase&&) = default;
  RefBase& operator=(RefBase&&) = default;

  /// The file line the record was read from.
  int line = 0;

  /// The row being read, shared by all records; only set inside LoadByLine.
  static inline const D2TableMgr::Row* lineValue = nullptr;

  /// The name of the key column.
  [[nodiscard]] virtual std::string GetFirstKeyName() const { return "refbase"; }
  /// Remembers the row and its line; record classes call this first, then read their columns.
  virtual void LoadByLine(const D2TableMgr::Row& _value, int _line);
  void ClearData() noexcept { lineValue = nullptr; }

  /// The column as a decimal int: 0 for "", and 0 (reported) when the column is missing or
  /// holds something else.
  [[nodiscard]] int GetInt(std::string_view key) const;
  /// The column's text; "" (reported) when the column is missing.
  [[nodiscard]] std::string GetString(std::string_view key) const;

 private:
  [[nodiscard]] const std::string* Column(std::string_view key) const;
  void ReportColumn(std::string_view key, std::string_view value) const;
};
