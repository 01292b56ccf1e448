/*
 * Brings the mediation SDK up from the kit's configuration and publishes the result as a service
 * status. Startup() checks the configuration and the key, sets the SDK's options, initialises it
 * and settles on a status. After that the component only forwards application pauses, and its
 * static Log serves the ad units too.
 */
#include "kit/mediation/MediationService.h"

#include <string>
#include <vector>

#include "kit/core/Bootstrap.h"
#include "kit/core/ConfigKey.h"
#include "kit/core/ConfigurationService.h"
#include "kit/core/IDebug.h"
#include "sdk/mediation/Mediation.h"

namespace Quellio::Lumakit::Core {

using sdk::mediation::Mediation;

void MediationService::Startup() {
  auto* configurations = Bootstrap::GetService<ConfigurationService>();
  configuration = configurations
                      ? configurations->GetConfiguration<MediationService, MediationConfiguration>()
                      : nullptr;
  if (!configuration) {
    Log("Missing configuration, Mediation initliazing is failed.", LogType::Error);
    ServiceStatus = Core::ServiceStatus::Unvailable;
    return;
  }
  if (ConfigKey::IsMissingOrPlaceholder(configuration->GetKey())) {
    Log(ConfigKey::Warning("Mediation", "appKeyAndroid"), LogType::Warning);
    Settle(Core::ServiceStatus::Unvailable);
    return;
  }
  // The consent and debug options are set before Init, so they are already in place when the SDK
  // starts.
  Mediation::SetConsent(true);  // consent is given whatever the configuration carries
  if (configuration->debugAdapters) Mediation::SetAdaptersDebug(true);
  if (!Mediation::Init(configuration->GetKey(), std::vector<std::string>(std::begin(kAdUnits), std::end(kAdUnits)))) {
    Log("Mediation initialisation refused by the SDK", LogType::Error);
    Settle(Core::ServiceStatus::Unvailable);
    return;
  }
  if (configuration->validIntegration) Mediation::ValidateIntegration();
  Settle(Core::ServiceStatus::Available);
}

void MediationService::Settle(Core::ServiceStatus status) {
  // The status is stored first, so an observer that calls GetStatus() during the update reads the
  // new value.
  ServiceStatus = status;
  Bootstrap::OnServiceUpdate(this);
}

void MediationService::Log(std::string_view message, LogType logType) {
  // The log service is looked up on each call, and the message is dropped when none is registered.
  if (IDebug* debug = Bootstrap::GetService<IDebug>()) debug->WriteLog(message, logType);
}

void MediationService::onApplicationPause(bool paused) { Mediation::OnApplicationPause(paused); }

}  // namespace Quellio::Lumakit::Core
