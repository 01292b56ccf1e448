#pragma once
#include "kit/core/ServiceStatus.h"

namespace Quellio::Lumakit::Core {

/// A service that reports whether it is usable yet.
class IStatefulService {
 public:
  virtual ~IStatefulService() = default;
  [[nodiscard]] virtual ServiceStatus GetStatus() = 0;
};

}  // namespace Quellio::Lumakit::Core
