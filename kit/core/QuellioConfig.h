#pragma once

namespace Quellio::Lumakit::Core {

/// Constants of the kit.
struct QuellioConfig {
  /// The application group shared by the maker's applications (reverse-domain form).
  static constexpr const char* APP_GROUP_ID = "com.quellio.shared";
  /// Texts longer than this are shortened for display (TrimLongText).
  static constexpr int TEXT_DISPLAY_LIMIT = 20;
};

}  // namespace Quellio::Lumakit::Core
