#pragma once
#include <memory>
#include <string_view>
#include <typeindex>

#include "engine/core/Component.h"
#include "kit/core/IStartup.h"
#include "kit/core/IStatefulService.h"
#include "kit/core/InjectServiceAttribute.h"
#include "kit/core/LogType.h"
#include "kit/core/ServiceStatus.h"
#include "kit/mediation/MediationConfiguration.h"

namespace Quellio::Lumakit::Core {

/// Starts the mediation SDK from the "mediation" configuration and publishes whether it is
/// usable; the ad units wait for Available before they load.
class MediationService : public engine::Component, public IStartup, public IStatefulService {
 public:
  static ServiceConfigurationAttribute ServiceConfiguration() {
    return {"mediation", std::type_index(typeid(MediationConfiguration))};
  }
  /// The ad units the SDK is initialised with, in this order.
  static constexpr std::string_view kAdUnits[] = {"rewardedvideo", "interstitial", "offerwall", "banner"};

  std::shared_ptr<const MediationConfiguration> configuration;
  Core::ServiceStatus ServiceStatus = Core::ServiceStatus::None;

  void Startup() override;
  [[nodiscard]] Core::ServiceStatus GetStatus() override { return ServiceStatus; }
  static void Log(std::string_view message, LogType logType);

 protected:
  void onApplicationPause(bool paused) override;

 private:
  /// The status the start-up ends in, told to the registry's observers.
  void Settle(Core::ServiceStatus status);
};

}  // namespace Quellio::Lumakit::Core
