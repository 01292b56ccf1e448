#include "kit/cloud/PlayServicesChecker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "engine/core/Object.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/IDebug.h"
#include "sdk/cloud/CloudApp.h"
#include "sdk/cloud/DependencyStatus.h"

namespace Quellio::Lumakit::Core {

/// The SDK thread's answer, handed to the main thread.
struct PlayServicesChecker::PendingCheck {
  std::mutex lock;
  std::condition_variable reported;
  std::optional<int32_t> status;
};

void PlayServicesChecker::Startup() {
  // Queuing the answer from the SDK thread let the frame it landed on depend on the thread's
  // timing; the main thread now collects it at a fixed frame instead.
  auto check = std::make_shared<PendingCheck>();
  sdk::cloud::CloudApp::CheckAndFixDependenciesAsync([check](int32_t status) {
    {
      std::lock_guard guard(check->lock);
      check->status = status;
    }
    check->reported.notify_all();
  });
  startCoroutine(TakeOverCheck(check), "TakeOverCheck");
}

engine::Routine PlayServicesChecker::TakeOverCheck(std::shared_ptr<PendingCheck> check) {
  co_await engine::NextFrame{};
  std::optional<int32_t> status;
  {
    std::unique_lock guard(check->lock);
    // The stand-in answers within milliseconds; a check that hangs is given up on rather than
    // hanging the game, and stays unfinished (the cloud backend then never turns on).
    check->reported.wait_for(guard, std::chrono::seconds(10), [&] { return check->status.has_value(); });
    status = check->status;
  }
  if (status) OnChecked(*status);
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
