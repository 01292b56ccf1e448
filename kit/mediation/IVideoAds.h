#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/AdPlacement.h"
#include "kit/core/GuardedEvent.h"

namespace Quellio::Lumakit::Core {

class AdsContext;

/// The rewarded-video ad unit. The notifications are multicast: subscribers add themselves to
/// what is there.
class IVideoAds {
 public:
  using TextEvent = GuardedEvent<std::optional<std::string>>;
  /// Placement name, reward name, reward amount.
  using RewardEvent = GuardedEvent<std::optional<std::string>, std::optional<std::string>, int32_t>;

  virtual ~IVideoAds() = default;
  virtual void ShowRewardedVideo() = 0;
  virtual void ShowRewardedVideo(std::string_view adPlacement) = 0;
  /// The availability the SDK last reported (not a query).
  [[nodiscard]] virtual bool RewardedVideoAvailability() const = 0;
  [[nodiscard]] virtual AdsContext* Context() const = 0;

  GuardedEvent<> onVideoAdsOpenedEvent;
  GuardedEvent<> onVideoAdsClosedEvent;
  RewardEvent onVideoAdRewardedEvent;
  TextEvent onVideoAdShowFailedEvent;

  /// The placement's information from the SDK; null when the SDK knows no such placement.
  [[nodiscard]] virtual std::unique_ptr<AdPlacement> GetPlacement(std::string_view placementName) const = 0;
  [[nodiscard]] virtual bool IsLoading() const = 0;
};

}  // namespace Quellio::Lumakit::Core
