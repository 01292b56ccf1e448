#pragma once
#include "engine/core/Fwd.h"

/// Builds the main scene. The order of creation is the order the controllers register on the
/// bus: the level before the sharks, the root after every controller.
void BuildMainScene(engine::Scene& scene);
