#include "game/world/fish/BoidsChunk.h"

#include "engine/core/GameObject.h"
#include "game/world/fish/BoidsManager.h"

void BoidsChunk::Init() {
  // Cleared, not rebuilt: after the first match the list keeps its storage.
  _BoidsManagers.clear();
  gameObject().getComponentsInChildren<BoidsManager>(_BoidsManagers);
}
