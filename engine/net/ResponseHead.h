#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

/// The status line of an HTTP response: "HTTP/1.1 404 Not Found" gives 404 and "Not Found".
struct StatusLine {
  long code = 0;  // 0 when the line carries no status of three digits from 100 up
  std::string reason;
};

/// Reads the lines of an HTTP response head as the transfer delivers them, one at a time. The
/// text comes from the server as it is: nothing in it may overflow a number, and what ends up in
/// an error text or a log line carries no control characters.
class ResponseHead {
 public:
  /// A status line ("HTTP/..." first), or none for any other line.
  [[nodiscard]] static std::optional<StatusLine> ParseStatusLine(std::string_view line);
  /// A header field "Name: value", trimmed; none for a line without a name before its colon.
  [[nodiscard]] static std::optional<std::pair<std::string, std::string>> ParseField(std::string_view line);
  /// Header names compare ignoring ASCII case.
  [[nodiscard]] static bool SameName(std::string_view a, std::string_view b) noexcept;
  /// Without the spaces and tabs around it, and without a trailing line break.
  [[nodiscard]] static std::string_view Trim(std::string_view text) noexcept;
};

}  // namespace engine
