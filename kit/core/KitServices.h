#pragma once
#include <span>

#include "kit/core/ServiceRegistration.h"

namespace Quellio::Lumakit::Core {

/// The kit's declared services in discovery order: kit core, cloud start-up, attribution, cloud
/// analytics, mediation, then the game (which declares none), each module in declaration order.
[[nodiscard]] std::span<const ServiceRegistration> KitServices();

}  // namespace Quellio::Lumakit::Core
