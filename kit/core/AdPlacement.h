#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Quellio::Lumakit::Core {

/// A rewarded placement as the ad units report it.
class AdPlacement {
 public:
  std::optional<std::string> PlacementName;
  std::optional<std::string> RewardName;
  int32_t RewardAmount = 0;
};

}  // namespace Quellio::Lumakit::Core
