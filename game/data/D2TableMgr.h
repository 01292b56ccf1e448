#pragma once
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
struct TextAsset;
}  // namespace engine

/// A loaded reference table: key -> record. Each record class keeps one as its static cacheMap.
template <class TKey, class TValue>
using RefTable = std::map<TKey, TValue, std::less<>>;

/// The reference-table parser: tab-separated text (line 1 free text, the column names on the
/// field line, data rows from the content line on) into rows of column name -> value, and rows
/// into the records of a RefBase class.
///
/// Lines are numbered among the non-empty pieces between line feeds; a line of white space only
/// is skipped but keeps its number. "\r\n" ends a line like "\n", so a table saved with Windows
/// line ends reads exactly like the same table with line feeds only.
class D2TableMgr {
 public:
  /// One data row: column name -> value, trimmed of surrounding white space.
  using Row = std::map<std::string, std::string, std::less<>>;

  /// A data row with the line it came from.
  struct Entry {
    std::string firstColumn;  // as written, untrimmed: identifies the row within the file
    int line = 0;
    Row values;
  };

  /// The parsed rows by first column, in file order.
  class TableInfo {
   public:
    /// False (and nothing added) when a row with this first column is present already.
    bool add(Entry entry);
    [[nodiscard]] const Entry* find(std::string_view firstColumn) const;
    [[nodiscard]] size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const noexcept { return entries_.begin(); }
    [[nodiscard]] std::vector<Entry>::const_iterator end() const noexcept { return entries_.end(); }

   private:
    std::vector<Entry> entries_;
    std::map<std::string, size_t, std::less<>> index_;
  };

  /// A fault in a row that stops the row from becoming a record; LoadByTable reports it and
  /// goes on with the next row.
  class FormatError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  /// The rows of a text asset; empty for a missing asset (the asset loader has reported it).
  [[nodiscard]] static TableInfo LoadTable(const engine::TextAsset* tableText, int fieldLine,
                                           int contentLine);
  [[nodiscard]] static TableInfo LoadTableByText(std::string_view tableName, std::string_view tableText,
                                                 int fieldLine, int contentLine);

  /// Builds a record per row into `_table`, reporting the rows that fail, and logs the count.
  template <class TKey, class TValue>
  static bool LoadByTable(RefTable<TKey, TValue>& _table, const TableInfo& tableInfo) {
    const std::string name = TableName<TValue>();
    for (const Entry& entry : tableInfo) {
      try {
        LoadGenericLineBySelf(_table, entry.values, entry.line);
      } catch (const std::exception& e) {
        ReportRowFailure(name, entry.line, e.what());
      } catch (...) {
        ReportRowFailure(name, entry.line, "unknown exception");
      }
    }
    ReportLoaded(name, _table.size());
    return true;
  }

  /// One row into one record of `_table`. A row whose key repeats an earlier row's key replaces
  /// that record. Throws FormatError when the row has no usable key.
  template <class TKey, class TValue>
  static void LoadGenericLineBySelf(RefTable<TKey, TValue>& _table, const Row& _value, int _line) {
    TValue rec;
    const std::string keyName = rec.GetFirstKeyName();
    auto column = _value.find(keyName);
    // Every row without its key would land on one default key, each replacing the one before.
    if (column == _value.end()) throw FormatError(fmt::format("the table has no key column {}", keyName));
    TKey key = ParseKey<TKey>(keyName, column->second);
    {
      // lineValue points into the row; it must not outlive it, even when a reader throws.
      struct ClearOnExit {
        TValue& record;
        ~ClearOnExit() { record.ClearData(); }
      } clear{rec};
      rec.LoadByLine(_value, _line);
    }
    auto existing = _table.find(key);
    if (existing == _table.end()) {
      _table.emplace(std::move(key), std::move(rec));
      return;
    }
    ReportReplacedKey(TableName<TValue>(), fmt::format("{}", existing->first), existing->second.line, _line);
    existing->second = std::move(rec);
  }

  /// The table of a record class: its name without the leading "Ref", in lower case.
  template <class TValue>
  [[nodiscard]] static std::string TableName() {
    std::string name = engine::ShortTypeName(typeid(TValue));
    name.erase(0, std::min<size_t>(3, name.size()));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }

  /// A decimal int with an optional sign and nothing else; false when `text` is not one or is
  /// out of range.
  [[nodiscard]] static bool ParseInt(std::string_view text, int& out) noexcept;

 private:
  template <class TKey>
  static TKey ParseKey(std::string_view keyName, const std::string& text) {
    if constexpr (std::is_same_v<TKey, std::string>) {
      return text;
    } else {
      static_assert(std::is_same_v<TKey, int>,
                    "table keys are int or std::string; another key type needs its parse added to ParseKey");
      int value = 0;
      // A key that is not a number has no record to go to: key 0 would silently take its place.
      if (!ParseInt(text, value)) {
        throw FormatError(fmt::format("{} \"{}\" is not a whole number", keyName, text));
      }
      return value;
    }
  }

  static void ReportRowFailure(std::string_view table, int line, std::string_view what);
  static void ReportReplacedKey(std::string_view table, std::string_view key, int earlierLine, int line);
  static void ReportLoaded(std::string_view table, size_t count);
};
