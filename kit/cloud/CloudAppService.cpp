#include "kit/cloud/CloudAppService.h"

#include "engine/core/Log.h"
#include "kit/cloud/PlayServicesChecker.h"
#include "kit/core/Bootstrap.h"
#include "sdk/cloud/DependencyStatus.h"

namespace Quellio::Lumakit::Core {

void CloudAppService::Startup() { startCoroutine(WaitForDependencies(), "WaitForDependencies"); }

engine::Routine CloudAppService::WaitForDependencies() {
  engine::Weak<PlayServicesChecker> checker = Bootstrap::GetService<PlayServicesChecker>();
  // Without a checker (or once it is gone) nothing will ever confirm the dependencies: the
  // service settles as unavailable with the checker's initial "other reason".
  while (checker && !checker->IsFinishedChecking) co_await engine::NextFrame{};
  const int32_t status =
      checker ? checker->DependencyStatus : static_cast<int32_t>(sdk::cloud::DependencyStatus::Other);

  engine::Log::Info("[Cloud Analytics]: " + sdk::cloud::DependencyStatusName(status));
  if (status != 0) {
    ServiceStatus = Core::ServiceStatus::Unvailable;
  } else {
    Enable(true);
    ServiceStatus = Core::ServiceStatus::Available;
  }
  Bootstrap::OnServiceUpdate(this);
}

}  // namespace Quellio::Lumakit::Core
