/*
 * Turns a banner position into text, using "BOTTOM" for any value outside the enum.
 */
#include "kit/mediation/BannerPosition.h"

namespace Quellio::Lumakit::Core {

const char* BannerPositionName(BannerPosition position) noexcept {
  switch (position) {
    case BannerPosition::TOP: return "TOP";
    case BannerPosition::BOTTOM: return "BOTTOM";
  }
  return "BOTTOM";
}

}  // namespace Quellio::Lumakit::Core
