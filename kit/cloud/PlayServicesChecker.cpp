#include "kit/cloud/PlayServicesChecker.h"

#include "engine/core/Object.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/DoOnMainThread.h"
#include "kit/core/IDebug.h"
#include "sdk/cloud/CloudApp.h"
#include "sdk/cloud/DependencyStatus.h"

namespace Quellio::Lumakit::Core {

void PlayServicesChecker::Startup() {
  // The handle is only read on the main thread; the SDK thread merely passes it on.
  engine::Weak<PlayServicesChecker> self = this;
  sdk::cloud::CloudApp::CheckAndFixDependenciesAsync([self](int32_t status) {
    DoOnMainThread::QueueOnMainThread([self, status] {
      if (PlayServicesChecker* checker = self.get()) checker->OnChecked(status);
    });
  });
}

void PlayServicesChecker::OnChecked(int32_t status) {
  DependencyStatus = status;
  IsFinishedChecking = true;
  if (status == 0) return;
  if (IDebug* debug = Bootstrap::GetService<IDebug>()) {
    debug->WriteLog("Could not resolve all Cloud dependencies: " + sdk::cloud::DependencyStatusName(status),
                    LogType::Error);
  }
}

}  // namespace Quellio::Lumakit::Core
