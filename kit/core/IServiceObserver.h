#pragma once
#include "engine/core/Fwd.h"

namespace Quellio::Lumakit::Core {

/// Told about every registered service when it subscribes, then about each service whose state
/// changes (a stateful service's start-up ended).
class IServiceObserver {
 public:
  virtual ~IServiceObserver() = default;
  virtual void OnServiceUpdate(engine::Object* service) = 0;
};

}  // namespace Quellio::Lumakit::Core
