#pragma once
#include "kit/attribution/AttributionEditorService.h"

namespace Quellio::Lumakit::Core {

/// The attribution backend in the macOS editor.
class AttributionMacService : public AttributionEditorService {};

}  // namespace Quellio::Lumakit::Core
