#pragma once
#include <string>
#include <string_view>

namespace Quellio::Lumakit::Core {

/// Checks of the keys a configuration asset hands to an SDK. A build that still carries the
/// template's sample key (or none) would start the SDK with it and fail on its servers, quietly;
/// the services look at the key first and say which setting to fill in.
class ConfigKey {
 public:
  /// True for an empty or blank key and for the usual stand-ins of a real one: "12345",
  /// "123456789", one character repeated ("xxxx", "0000"), "YOUR_APP_KEY", "<your key>",
  /// "changeme", "placeholder", "test", "todo", "key", "appKey", "devKey" (case and punctuation
  /// ignored).
  [[nodiscard]] static bool IsMissingOrPlaceholder(std::string_view key);

  /// The one warning a service writes for such a key: it names the setting, never the value.
  [[nodiscard]] static std::string Warning(std::string_view service, std::string_view setting);
};

}  // namespace Quellio::Lumakit::Core
