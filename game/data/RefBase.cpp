#include "game/data/RefBase.h"

#include <fmt/format.h>

#include <typeinfo>

#include "engine/core/Log.h"

void RefBase::LoadByLine(const D2TableMgr::Row& _value, int _line) {
  lineValue = &_value;
  line = _line;
}

const std::string* RefBase::Column(std::string_view key) const {
  // Outside LoadByLine there is no row: every column reads as missing.
  if (!lineValue) return nullptr;
  auto it = lineValue->find(key);
  return it == lineValue->end() ? nullptr : &it->second;
}

void RefBase::ReportColumn(std::string_view key, std::string_view value) const {
  engine::Log::Error(fmt::format("表\"{0}\"：第{1}行第{2}列数据填写错误: {3}",
                                 engine::ShortTypeName(typeid(*this)), line, key, value));
}

int RefBase::GetInt(std::string_view key) const {
  const std::string* value = Column(key);
  if (!value) {
    ReportColumn(key, "");
    return 0;
  }
  if (value->empty()) return 0;
  int parsed = 0;
  // A typo in a number column would otherwise pass as 0 without a trace.
  if (!D2TableMgr::ParseInt(*value, parsed)) {
    ReportColumn(key, *value);
    return 0;
  }
  return parsed;
}

std::string RefBase::GetString(std::string_view key) const {
  const std::string* value = Column(key);
  if (!value) {
    ReportColumn(key, "");
    return {};
  }
  return *value;
}
