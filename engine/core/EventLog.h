#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The events file for tools and tests: one JSON object a line with `frame`, `t` (unscaled
/// seconds), `match_t` (the game's match clock) and `kind`, then the kind's own fields.
/// Writing is a no-op while no file is open, so callers check enabled() before building fields.
class EventLog {
 public:
  using Fields = nlohmann::ordered_json;

  static bool Open(const std::string& path);
  static void Close();
  [[nodiscard]] static bool enabled() noexcept;
  static void Write(std::string_view kind, const Fields& fields = Fields::object());
  /// The same line as Write with fields whose members, as that line would show them, are the
  /// text `members` (for example `"rows":[...]`; empty for none). For kinds written often with
  /// many fields, which cost more to build as JSON values than to write as text.
  static void WriteMembers(std::string_view kind, std::string_view members);
  /// `text` as a JSON string, quotes included, escaped as Write escapes it.
  static void AppendString(std::string& out, std::string_view text);
  /// Where `match_t` comes from; the game installs its match clock here.
  static void SetMatchTimeSource(std::function<float()> source);
};

}  // namespace engine
