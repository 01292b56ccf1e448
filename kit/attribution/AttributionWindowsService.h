#pragma once
#include "kit/attribution/AttributionEditorService.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend in the Windows editor.
class AttributionWindowsService : public AttributionEditorService {};

}  // namespace Quellio::Lumakit::Core
