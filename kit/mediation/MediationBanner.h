#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"
#include "kit/core/LogType.h"
#include "kit/mediation/IBannerAds.h"

namespace Quellio::Lumakit::Core {

/// The kit's banner ad unit: a smart-size banner at the bottom of the screen, loaded once the
/// mediation service is available.
class MediationBanner : public engine::Component, public IBannerAds {
 public:
  bool isLoading = false;  // what IsLoading() reads

  /// Loads at BOTTOM whatever is asked: the game's banner sits at the bottom.
  void LoadBanner(BannerPosition position) override;
  void HideBanner() override;
  void ShowBanner() override;
  [[nodiscard]] bool IsLoading() const override { return isLoading; }
  static void Log(std::string_view msg, LogType type);

 protected:
  void start() override;

 private:
  engine::Routine LazyLoadBanner();
  void Load();
};

}  // namespace Quellio::Lumakit::Core
