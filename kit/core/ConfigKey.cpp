/*
 * Decides whether a configured key is unusable and words the warning for it. The raw key is tested
 * for blankness, then reduced to lower-case letters and digits, and the remaining tests run on
 * that form.
 */
#include "kit/core/ConfigKey.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Quellio::Lumakit::Core {

namespace {

/// The key's letters and digits, lower case: "YOUR_APP_KEY" and "<your app key>" read alike.
std::string Normalised(std::string_view key) {
  std::string out;
  for (char c : key) {
    // std::isalnum and std::tolower are undefined for negative char values, hence the cast.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) out += static_cast<char>(std::tolower(u));
  }
  return out;
}

/// "1234", "12345", "0123456789": a run of rising digits from 0 or 1, as typed into a sample file.
bool IsCountingRun(std::string_view text) {
  // "0123" passes; "2345" starts wrong and "123" is too short.
  if (text.size() < 4 || (text[0] != '0' && text[0] != '1')) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != text[i - 1] + 1) return false;
  }
  return true;
}

}  // namespace

bool ConfigKey::IsMissingOrPlaceholder(std::string_view key) {
  // all_of is true for an empty range, so this also covers the empty key.
  const bool blank = std::all_of(key.begin(), key.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  if (blank) return true;
  const std::string text = Normalised(key);
  if (text.empty()) return true;  // punctuation only
  if (IsCountingRun(text)) return true;
  // "00-00" reduces to "0000" and matches; a single character such as "7" does not.
  if (text.size() > 1 && std::all_of(text.begin(), text.end(), [&](char c) { return c == text[0]; })) return true;
  if (text.starts_with("your") || text.starts_with("insert") || text.starts_with("enter")) return true;
  static constexpr std::array<std::string_view, 9> kWords = {"changeme", "placeholder", "test", "todo", "key",
                                                             "appkey",   "devkey",      "none", "null"};
  // Whole-text match, unlike the prefixes above: "Test" is caught, "test42" is not.
  return std::find(kWords.begin(), kWords.end(), text) != kWords.end();
}

std::string ConfigKey::Warning(std::string_view service, std::string_view setting) {
  return std::string(service) + ": the setting " + std::string(setting) +
         " is missing or a placeholder; the service stays off until it holds a real key";
}

}  // namespace Quellio::Lumakit::Core
