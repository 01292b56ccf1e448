#pragma once

namespace Quellio::Lumakit::Core {
/// Makes the kit's dialog and loading indicator nameable in templates (once per process).
void RegisterKitUtilityTypes();
}  // namespace Quellio::Lumakit::Core
