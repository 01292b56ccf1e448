/*
 * Turns optional texts and lists into variant values, and a variant value into text through one
 * visitor overload per alternative.
 */
#include "kit/core/AnalyticsValue.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace Quellio::Lumakit::Core {

AnalyticsValue TextValue(const std::optional<std::string>& text) {
  // Only nullopt becomes std::monostate; a present but empty text stays a std::string.
  return text ? AnalyticsValue(*text) : AnalyticsValue();
}

AnalyticsValue TextListValue(const std::optional<std::vector<std::string>>& texts) {
  return texts ? AnalyticsValue(*texts) : AnalyticsValue();
}

std::string ToText(const AnalyticsValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int32_t v) const { return fmt::format("{}", v); }
    std::string operator()(int64_t v) const { return fmt::format("{}", v); }
    std::string operator()(float v) const { return fmt::format("{}", v); }
    std::string operator()(double v) const { return fmt::format("{}", v); }
    std::string operator()(const std::vector<std::string>& list) const {
      // {"a", "b"} gives "a,b"; an empty list gives the empty text, just as a missing value does.
      return fmt::format("{}", fmt::join(list, ","));
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace Quellio::Lumakit::Core
