/*
 * Switches off the object of every live renderer in the list, then switches on one drawn at
 * random; if the drawn entry is gone, none shows.
 */
#include "game/world/fish/StarRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

void StarRenderer::Init() {
  for (const engine::Weak<engine::MeshRenderer>& r : _renderers) {
    if (r) r->gameObject().setActive(false);
  }
  if (_renderers.empty()) return;
  const int chosen = engine::Random::Range(0, static_cast<int>(_renderers.size()));
  if (engine::MeshRenderer* r = _renderers[static_cast<size_t>(chosen)].get()) r->gameObject().setActive(true);
}
