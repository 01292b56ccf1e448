#include "kit/core/KitTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "kit/attribution/AttributionConfiguration.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/KeepAlive.h"

namespace Quellio::Lumakit::Core {

void RegisterKitTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  static bool registered = false;
  if (registered) return;
  registered = true;
  TypeRegistry::RegisterComponent<Bootstrap>("Bootstrap", [](FieldBinder<Bootstrap>& b) {
    b.field("dontDestroyObjects", &Bootstrap::dontDestroyObjects);
  });
  TypeRegistry::RegisterComponent<KeepAlive>("KeepAlive");
  TypeRegistry::RegisterConfig<AttributionConfiguration>(
      "AttributionConfiguration", [](FieldBinder<AttributionConfiguration>& b) {
        b.field("devKey", &AttributionConfiguration::devKey).field("appId", &AttributionConfiguration::appId);
      });
}

}  // namespace Quellio::Lumakit::Core
