#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quellio::Lumakit::Core {

/// One package switch of the "ServiceConfigurations" text.
struct ServiceConfiguration {
  std::string name;
  bool enable = false;
};

/// The package switches, read from the text resource "ServiceConfigurations":
/// {"configs": [{"name": "QuellioCloud", "enable": true}, ...]}.
class ServiceConfigurations {
 public:
  static constexpr std::string_view kResourceName = "ServiceConfigurations";

  /// Missing: every package is on.
  std::optional<std::vector<ServiceConfiguration>> configs;

  /// Whether the package `serviceName` is switched on: true for an empty name, without a list,
  /// or when no entry matches; otherwise the first entry whose name matches ignoring case.
  [[nodiscard]] bool IsEnable(std::string_view serviceName) const;

  /// Reads the switches from a text. The text is outside input: whatever is wrong with it is
  /// described in `problems` (one line each) and the part that is wrong stays on: text that is
  /// not JSON, or not an object, gives an empty list; an entry without a text `name` or a bool
  /// `enable` is left out. Never throws.
  static ServiceConfigurations Parse(std::string_view text, std::vector<std::string>& problems);

  /// The switches of the resources folder; a missing text gives an empty list, problems are
  /// written to the error log.
  static ServiceConfigurations Load();
};

/// Ordinal comparison ignoring ASCII case (package names are ASCII identifiers).
[[nodiscard]] bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;

}  // namespace Quellio::Lumakit::Core
