#include "game/data/D2TableMgr.h"

#include <charconv>
#include <cstdint>

#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, 0 when it is not one
// (a stray continuation byte, a truncated, overlong or surrogate sequence, or beyond U+10FFFF).
size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SequenceLength(s.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Decodes the well-formed sequence of `length` bytes at the start of `s`.
char32_t Decode(std::string_view s, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(s[i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// White space as the table tools see it: ASCII blanks and the Unicode spaces an editor may leave
// around a value (the no-break and the ideographic space in particular).
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Only for text already known to be valid UTF-8.
std::string_view Trim(std::string_view s) {
  while (!s.empty()) {
    size_t n = Utf8SequenceLength(s);
    if (n == 0 || !IsWhiteSpace(Decode(s, n))) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    size_t start = s.size() - 1;
    while (start > 0 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80) --start;
    std::string_view last = s.substr(start);
    size_t n = Utf8SequenceLength(last);
    if (n != last.size() || !IsWhiteSpace(Decode(last, n))) break;
    s.remove_suffix(n);
  }
  return s;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> cols;
  for (size_t start = 0;;) {
    size_t tab = line.find('\t', start);
    cols.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return cols;
    start = tab + 1;
  }
}

}  // namespace

bool D2TableMgr::TableInfo::add(Entry entry) {
  if (index_.find(entry.firstColumn) != index_.end()) return false;
  index_.emplace(entry.firstColumn, entries_.size());
  entries_.push_back(std::move(entry));
  return true;
}

const D2TableMgr::Entry* D2TableMgr::TableInfo::find(std::string_view firstColumn) const {
  auto it = index_.find(firstColumn);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

D2TableMgr::TableInfo D2TableMgr::LoadTable(const engine::TextAsset* tableText, int fieldLine,
                                            int contentLine) {
  if (!tableText) return {};
  return LoadTableByText(tableText->name, tableText->text, fieldLine, contentLine);
}

D2TableMgr::TableInfo D2TableMgr::LoadTableByText(std::string_view tableName, std::string_view tableText,
                                                  int fieldLine, int contentLine) {
  TableInfo tableInfo;
  // A byte-order mark is an encoding marker, not text of line 1.
  if (tableText.substr(0, 3) == "\xEF\xBB\xBF") tableText.remove_prefix(3);

  std::vector<std::string> names;
  bool haveNames = false;
  int n = 0;
  for (size_t start = 0; start < tableText.size();) {
    size_t end = tableText.find('\n', start);
    if (end == std::string_view::npos) end = tableText.size();
    std::string_view line = tableText.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;  // empty pieces are not numbered
    ++n;

    // A table saved in another encoding would turn into garbled keys and texts from here on;
    // what came before is sound and stays.
    if (!IsValidUtf8(line)) {
      engine::Log::Error(
          fmt::format("Table {0}: line {1} is not valid UTF-8 text; it and the lines after it are not loaded",
                      tableName, n));
      return tableInfo;
    }
    if (Trim(line).empty()) continue;

    if (n == fieldLine) {
      names.clear();
      for (std::string_view name : SplitTabs(line)) names.emplace_back(Trim(name));
      haveNames = true;
      continue;
    }
    if (n < contentLine) continue;

    if (!haveNames) {
      engine::Log::Error(
          fmt::format("ParseTable fieldCnt null(fieldLine: {0}), name: {1}", fieldLine, tableName));
      return tableInfo;
    }
    const std::vector<std::string_view> cols = SplitTabs(line);
    if (cols.size() <= 1 && cols.size() < names.size()) {
      engine::Log::Error(fmt::format("这是一个空行,表:{0} , 行:{1}", tableName, n));
      continue;
    }
    Entry entry{std::string(cols[0]), n, {}};
    for (size_t j = 0; j < names.size(); ++j) {
      // A name that occurs twice takes the later column's value.
      entry.values.insert_or_assign(names[j], j < cols.size() ? std::string(Trim(cols[j])) : std::string());
    }
    std::string firstColumn = entry.firstColumn;
    if (!tableInfo.add(std::move(entry))) {
      const Entry* first = tableInfo.find(firstColumn);
      engine::Log::Error(fmt::format(
          "ParseTable duplicate key {0} in table {1}, line {2} (first at line {3}); the row is dropped",
          firstColumn, tableName, n, first->line));
    }
  }
  return tableInfo;
}

bool D2TableMgr::ParseInt(std::string_view text, int& out) noexcept {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return false;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

void D2TableMgr::ReportRowFailure(std::string_view table, int line, std::string_view what) {
  engine::Log::Error(what);
  engine::Log::Error(fmt::format("{0}表第{1}行解析错误 字段填写错误或是枚举不存在或是存在空行", table, line));
}

void D2TableMgr::ReportReplacedKey(std::string_view table, std::string_view key, int earlierLine, int line) {
  engine::Log::Error(fmt::format("Table {0}: line {1} has the key {2} of line {3}; the later row replaces it",
                                 table, line, key, earlierLine));
}

void D2TableMgr::ReportLoaded(std::string_view table, size_t count) {
  engine::Log::Info(fmt::format("LoadTable:<{0}> end !!! cnt:{1}", table, count));
}
