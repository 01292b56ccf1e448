#include "kit/core/KeepAlive.h"

#include "engine/core/GameObject.h"

namespace Quellio::Lumakit {

void KeepAlive::awake() { engine::DontDestroyOnLoad(&gameObject()); }

}  // namespace Quellio::Lumakit
