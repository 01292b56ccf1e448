/*
 * Registers AdCtrl by name on the first call; a static flag skips repeats.
 */
#include "game/ads/AdTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "game/ads/AdCtrl.h"

void RegisterAdTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::TypeRegistry::RegisterComponent<AdCtrl>("AdCtrl");
}
