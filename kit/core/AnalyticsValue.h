#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Quellio::Lumakit::Core {

/// One value of an analytics event: missing (std::monostate), a text, a 32- or 64-bit integer,
/// a float, a double or a list of texts.
using AnalyticsValue =
    std::variant<std::monostate, std::string, int32_t, int64_t, float, double, std::vector<std::string>>;

/// A text that may be missing, as a value: missing stays missing.
[[nodiscard]] AnalyticsValue TextValue(const std::optional<std::string>& text);
/// A list of texts that may be missing, as one value.
[[nodiscard]] AnalyticsValue TextListValue(const std::optional<std::vector<std::string>>& texts);

[[nodiscard]] inline bool IsMissing(const AnalyticsValue& value) noexcept {
  return std::holds_alternative<std::monostate>(value);
}

/// The value's text form: integers in decimal digits, floating-point numbers in their shortest
/// exact form, a list as its texts joined by commas, a missing value as the empty text.
[[nodiscard]] std::string ToText(const AnalyticsValue& value);

}  // namespace Quellio::Lumakit::Core
