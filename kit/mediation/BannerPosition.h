#pragma once
#include <cstdint>

namespace Quellio::Lumakit::Core {

/// Where a banner sits on the screen; the number is handed to the SDK unchanged.
enum class BannerPosition : int32_t { TOP = 1, BOTTOM = 2 };

/// "TOP" or "BOTTOM".
[[nodiscard]] const char* BannerPositionName(BannerPosition position) noexcept;

}  // namespace Quellio::Lumakit::Core
