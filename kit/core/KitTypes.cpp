/*
 * Ties type and field names, as text, to the C++ types and members they stand for. Components go
 * through RegisterComponent and configurations through RegisterConfig, and the binder lambdas list
 * the fields that can be set by name.
 */
#include "kit/core/KitTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "kit/attribution/AttributionConfiguration.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/KeepAlive.h"
#include "kit/mediation/MediationConfiguration.h"

namespace Quellio::Lumakit::Core {

void RegisterKitTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  // Set before the registrations below, so a second call returns without registering a type twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  TypeRegistry::RegisterComponent<Bootstrap>("Bootstrap", [](FieldBinder<Bootstrap>& b) {
    // The text is the name used in data, so it has to stay the same if the member is renamed.
    b.field("dontDestroyObjects", &Bootstrap::dontDestroyObjects);
  });
  // No binder here, since KeepAlive declares no fields.
  TypeRegistry::RegisterComponent<KeepAlive>("KeepAlive");
  TypeRegistry::RegisterConfig<AttributionConfiguration>(
      "AttributionConfiguration", [](FieldBinder<AttributionConfiguration>& b) {
        b.field("devKey", &AttributionConfiguration::devKey).field("appId", &AttributionConfiguration::appId);
      });
  TypeRegistry::RegisterConfig<MediationConfiguration>(
      "MediationConfiguration", [](FieldBinder<MediationConfiguration>& b) {
        b.field("appKeyIos", &MediationConfiguration::appKeyIos)
            .field("appKeyAndroid", &MediationConfiguration::appKeyAndroid)
            .field("consent", &MediationConfiguration::consent)
            .field("validIntegration", &MediationConfiguration::validIntegration)
            .field("debugAdapters", &MediationConfiguration::debugAdapters)
            .field("pauseGameSound", &MediationConfiguration::pauseGameSound);
      });
}

}  // namespace Quellio::Lumakit::Core
