#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// One stored preference: an int, a float or a string.
using PrefsValue = std::variant<int, float, std::string>;
/// Stored preferences by key, in key order (the order they are written in).
using PrefsValues = std::map<std::string, PrefsValue, std::less<>>;

/// The preferences file: UTF-8 JSON, one line per value, each value tagged with its kind so that
/// an int 1 and a float 1.0 stay apart through a restart:
///
///   {
///     "version": 1,
///     "values": {
///       "bestScore": {"int": 1200},
///       "musicVolume": {"float": 0.800000011920929},
///       "playerName": {"string": "鲨鱼"}
///     }
///   }
///
/// Floats are written with 17 significant digits, enough for every float to read back
/// bit for bit.
class PrefsFile {
 public:
  static constexpr int kVersion = 1;

  /// The file text for `values`. Keys and strings must be valid UTF-8 (Preferences stores no
  /// others).
  [[nodiscard]] static std::string Serialize(const PrefsValues& values);

  /// Reads a whole file. Anything but a well-formed file of this version (bad JSON, invalid
  /// UTF-8, duplicate keys, unknown members or kinds, numbers out of range) gives nullopt and one
  /// clause in `error` saying what is wrong; the clause quotes keys JSON-escaped and copies no
  /// other bytes of the file, so it is safe to log.
  [[nodiscard]] static std::optional<PrefsValues> Parse(std::string_view bytes, std::string& error);

  /// True when `text` is well-formed UTF-8: no stray continuation bytes, overlong forms,
  /// surrogates or code points past U+10FFFF.
  [[nodiscard]] static bool IsValidUtf8(std::string_view text);
};

}  // namespace engine
