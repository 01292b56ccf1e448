#pragma once

namespace Quellio::Lumakit::Core {

/// Registers the kit's component and configuration types with the engine's type registry, so
/// that templates can place Bootstrap and KeepAlive and the configuration assets load. Safe to
/// call more than once; the game calls it before it builds its scene.
void RegisterKitTypes();

}  // namespace Quellio::Lumakit::Core
