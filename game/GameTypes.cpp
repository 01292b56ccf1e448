/*
 * Registers the kit's types, then the game's, by calling each group's own function. Launch and
 * CoDelegator are registered directly, without a guard such as the one that makes RegisterAdTypes
 * ignore repeats, so a second call registers these two again.
 */
#include "game/GameTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "kit/core/KitTypes.h"
#include "kit/core/KitUtilityTypes.h"
#include "game/ads/AdTypes.h"
#include "game/data/DataTypes.h"
#include "game/data/MusicTypes.h"
#include "game/data/StoreTypes.h"
#include "game/screens/ScreenTypes.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/Launch.h"
#include "game/shell/ShellTypes.h"
#include "game/world/WorldTypes.h"

void RegisterGameTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  Quellio::Lumakit::Core::RegisterKitTypes();
  Quellio::Lumakit::Core::RegisterKitUtilityTypes();
  RegisterShellTypes();
  RegisterDataTypes();
  RegisterStoreTypes();
  RegisterMusicTypes();
  RegisterScreenTypes();
  RegisterAdTypes();
  TypeRegistry::RegisterComponent<Launch>("Launch");
  TypeRegistry::RegisterComponent<CoDelegator>("CoDelegator");
  RegisterWorldTypes();
}
