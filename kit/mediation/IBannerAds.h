/*
 * Abstract interface through which callers load, show and hide a banner without depending on the
 * implementing class.
 */
#pragma once
#include "kit/mediation/BannerPosition.h"

namespace Quellio::Lumakit::Core {

/// The banner ad unit.
class IBannerAds {
 public:
  virtual ~IBannerAds() = default;
  virtual void LoadBanner(BannerPosition position) = 0;
  virtual void HideBanner() = 0;
  virtual void ShowBanner() = 0;
  [[nodiscard]] virtual bool IsLoading() const = 0;
};

}  // namespace Quellio::Lumakit::Core
