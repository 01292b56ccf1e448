#pragma once
#include "engine/core/Fwd.h"

/// Builds the main scene from the "Scenes/Main" template. Its file order is the creation order,
/// and so the order the controllers register on the bus: the level before the sharks, the root
/// after every controller.
void BuildMainScene(engine::Scene& scene);
