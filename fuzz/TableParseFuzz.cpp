// Feeds arbitrary bytes to the reference-table parser and turns the rows into records. Besides
// never crashing, the rows must keep the parser's promises: file order with rising line numbers,
// values without line breaks or tabs, and no more columns than the names line holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/data/D2TableMgr.h"
#include "game/data/RefLanguage.h"
#include "game/data/RefRoom.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const D2TableMgr::TableInfo info = D2TableMgr::LoadTableByText("fuzz", text, 2, 3);

  int previousLine = 2;
  size_t columns = 0;
  for (const D2TableMgr::Entry& entry : info) {
    if (entry.line <= previousLine) std::abort();
    previousLine = entry.line;
    if (entry.firstColumn.find_first_of("\t\n") != std::string_view::npos) std::abort();
    if (info.find(entry.firstColumn) != &entry) std::abort();
    if (columns == 0) columns = entry.values.size();
    if (entry.values.size() != columns) std::abort();  // every row has every named column
    for (const auto& [name, value] : entry.values) {
      if (value.find_first_of("\t\n") != std::string::npos ||
          name.find_first_of("\t\n") != std::string::npos) {
        std::abort();
      }
      if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.back() == '\r'))
        std::abort();
    }
  }

  RefRoom::cacheMap.clear();
  RefLanguage::cacheMap.clear();
  D2TableMgr::LoadByTable(RefRoom::cacheMap, info);
  D2TableMgr::LoadByTable(RefLanguage::cacheMap, info);
  if (RefRoom::cacheMap.size() > info.size() || RefLanguage::cacheMap.size() > info.size()) std::abort();
  if (RefBase::lineValue != nullptr) std::abort();
  return 0;
}
