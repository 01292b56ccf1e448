#pragma once
#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"
#include "kit/core/IStartup.h"
#include "kit/core/IStatefulService.h"
#include "kit/core/ServiceStatus.h"

namespace Quellio::Lumakit::Core {

/// A service of the cloud SDK: usable once PlayServicesChecker has confirmed the SDK's platform
/// dependencies. Its start-up waits for the check, then enables the service or marks it
/// unavailable, and tells the registry's observers either way.
class CloudAppService : public engine::Component, public IStartup, public IStatefulService {
 public:
  Core::ServiceStatus ServiceStatus = Core::ServiceStatus::None;

  [[nodiscard]] Core::ServiceStatus GetStatus() override { return ServiceStatus; }
  void Startup() override;
  [[nodiscard]] virtual bool Enable() const = 0;
  virtual void Enable(bool value) = 0;

 private:
  engine::Routine WaitForDependencies();
};

}  // namespace Quellio::Lumakit::Core
