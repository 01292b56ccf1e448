#pragma once
#include <cstdint>

namespace Quellio::Lumakit::Core {

/// Where a stateful service stands in its start-up.
enum class ServiceStatus : int32_t { None = 0, Initializing = 1, Available = 2, Unvailable = 3 };

}  // namespace Quellio::Lumakit::Core
