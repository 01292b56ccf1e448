/*
 * Marks the owning scene object as kept when the component awakes.
 */
#include "kit/core/KeepAlive.h"

#include "engine/core/GameObject.h"

namespace Quellio::Lumakit {

void KeepAlive::awake() { engine::KeepOnSceneLoad(&gameObject()); }

}  // namespace Quellio::Lumakit
