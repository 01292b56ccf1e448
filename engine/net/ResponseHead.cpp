/*
 * Turns single lines of a response head into a status or a name and value, keeping no state
 * between calls. Both parsers trim the line first, so its line break never reaches a result, and
 * they return owned strings that outlive the caller's buffer.
 */
#include "engine/net/ResponseHead.h"

#include <algorithm>

namespace engine {

std::string_view ResponseHead::Trim(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

std::optional<StatusLine> ResponseHead::ParseStatusLine(std::string_view line) {
  line = Trim(line);
  if (!line.starts_with("HTTP/")) return std::nullopt;
  StatusLine status;
  const size_t space = line.find(' ');
  std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space + 1));
  // A status is three digits, the first from 1 up; a longer run once overflowed the number it
  // was summed into.
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  // "HTTP/2 200" gives 200 with an empty reason. "HTTP/1.1 2000 OK" counts four digits, so the
  // line still comes back as a status line, but with code 0 and no reason.
  if (digits == 3 && rest[0] != '0') {
    status.code = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
    for (char c : Trim(rest.substr(digits))) {
      // Unsigned, so that bytes from 0x80 up stay in the reason; a signed char would make them
      // negative and drop them.
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u != 0x7f) status.reason += c;
    }
  }
  return status;
}

std::optional<std::pair<std::string, std::string>> ResponseHead::ParseField(std::string_view line) {
  line = Trim(line);
  // The first colon splits, so "Host: a:80" gives "Host" and "a:80".
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view name = Trim(line.substr(0, colon));
  if (name.empty()) return std::nullopt;
  return std::make_pair(std::string(name), std::string(Trim(line.substr(colon + 1))));
}

bool ResponseHead::SameName(std::string_view a, std::string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace engine
