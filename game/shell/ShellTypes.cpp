// Makes the shell's component types nameable in templates. Each type registers once; calling
// this again changes nothing.
#include "engine/assets/TypeRegistry.h"
#include "game/shell/ObjectPool.h"

void RegisterShellTypes() { engine::TypeRegistry::RegisterComponent<ObjectPool>("ObjectPool"); }
