#include "engine/assets/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes() {
  // The engine's component types join here as their modules land.
}

}  // namespace engine
