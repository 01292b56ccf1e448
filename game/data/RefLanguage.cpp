/*
 * Holds the language table and the current language as static state and turns a key into the text
 * to show, falling back to the key itself.
 */
#include "game/data/RefLanguage.h"

#include "game/shell/Send.h"

RefTable<std::string, RefLanguage> RefLanguage::cacheMap;
SystemLanguage RefLanguage::curLang = SystemLanguage::English;

void RefLanguage::LoadByLine(const D2TableMgr::Row& _value, int _line) {
  // Must come first: it sets the row that GetString reads.
  RefBase::LoadByLine(_value, _line);
  Key = GetString("Key");
  CN = GetString("CN");
}

std::string RefLanguage::GetValue(std::string_view _key) {
  if (_key.empty()) return {};
  auto it = cacheMap.find(_key);
  if (it == cacheMap.end()) return std::string(_key);
  const bool chinese = curLang == SystemLanguage::Chinese || curLang == SystemLanguage::ChineseSimplified;
  const std::string& source = chinese ? it->second.CN : it->second.Key;
  // An empty translation shows the key as it stands, without the line-break conversion below.
  if (source.empty()) return std::string(_key);
  // The tables are edited as one line per text, so a line break is written as backslash, n.
  std::string text;
  text.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    // The four characters a, backslash, n, b become three; a lone backslash at the end is copied.
    if (source[i] == '\\' && i + 1 < source.size() && source[i + 1] == 'n') {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(source[i]);
    }
  }
  return text;
}

void RefLanguage::CurLang(SystemLanguage language) {
  // Stored before the message goes out, so handlers that look up texts find the new language.
  curLang = language;
  Send::SendMsg(SendType::LangChange, EmptyArgs());
}
