#pragma once
#include <string>
#include <string_view>

#include "game/data/RefBase.h"
#include "game/data/SystemLanguage.h"

/// A text of the user interface: its English form (also the key) and its Chinese translation.
class RefLanguage : public RefBase {
 public:
  std::string Key;
  std::string CN;

  /// The "language" table by Key.
  static RefTable<std::string, RefLanguage> cacheMap;

  [[nodiscard]] std::string GetFirstKeyName() const override { return "Key"; }
  void LoadByLine(const D2TableMgr::Row& _value, int _line) override;

  /// The text to show for `_key` in the current language, with every "\n" (backslash, n) turned
  /// into a line break; `_key` itself when the table has no text for it.
  [[nodiscard]] static std::string GetValue(std::string_view _key);

  [[nodiscard]] static SystemLanguage CurLang() noexcept { return curLang; }
  /// Changes the language and sends LangChange, so that every label shows its text again.
  static void CurLang(SystemLanguage language);

 private:
  static SystemLanguage curLang;
};
