#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/GuardedEvent.h"

namespace Quellio::Lumakit::Core {

class AdsContext;

/// The full-screen (interstitial) ad unit. The notifications are multicast: subscribers add
/// themselves to what is there.
class IInterstitialAds {
 public:
  using TextEvent = GuardedEvent<std::optional<std::string>>;

  virtual ~IInterstitialAds() = default;
  virtual void LoadInterstitial() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowInterstitial(std::string_view placementName) = 0;
  /// The registered AdsContext, looked up on every read.
  [[nodiscard]] virtual AdsContext* Context() const = 0;

  TextEvent onInterstitialAdLoadFailedEvent;
  TextEvent onInterstitialAdShowFailedEvent;
  GuardedEvent<> onInterstitialAdShowSucceededEvent;
  GuardedEvent<> onInterstitialAdReadyEvent;

  /// Asks the SDK on every read.
  [[nodiscard]] virtual bool IsInterstitialReady() const = 0;

  GuardedEvent<> onInterstitialAdClosedEvent;

  [[nodiscard]] virtual bool IsLoading() const = 0;
};

}  // namespace Quellio::Lumakit::Core
