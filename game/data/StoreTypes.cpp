/*
 * Enters DataCtrl into the engine's type registry under that name.
 */
#include "game/data/StoreTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "game/data/DataCtrl.h"

void RegisterStoreTypes() { engine::TypeRegistry::RegisterComponent<DataCtrl>("DataCtrl"); }
