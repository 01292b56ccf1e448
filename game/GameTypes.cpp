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
#include "game/world/LevelCtrl.h"
#include "game/world/TimeCtrl.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/SharkCtrl.h"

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
  TypeRegistry::RegisterComponent<LevelCtrl>("LevelCtrl");
  TypeRegistry::RegisterComponent<SharkCtrl>("SharkCtrl");
  TypeRegistry::RegisterComponent<AICtrl>("AICtrl");
  TypeRegistry::RegisterComponent<TimeCtrl>("TimeCtrl",
                                            [](FieldBinder<TimeCtrl>& b) { b.field("_duration", &TimeCtrl::_duration); });
}
