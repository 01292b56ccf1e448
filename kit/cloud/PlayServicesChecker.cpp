#include "kit/cloud/PlayServicesChecker.h"

#include <atomic>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/IDebug.h"
#include "sdk/cloud/CloudApp.h"
#include "sdk/cloud/DependencyStatus.h"

namespace Quellio::Lumakit::Core {

/// The SDK thread's answer, handed to the main thread. Shared with the SDK's callback, so an
/// answer that comes after this component is gone lands in memory nobody reads any more.
struct PlayServicesChecker::PendingCheck {
  static constexpr int32_t kNoAnswer = INT32_MIN;
  std::atomic<int32_t> status{kNoAnswer};
  std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
};

void PlayServicesChecker::Startup() {
  auto check = std::make_shared<PendingCheck>();
  sdk::cloud::CloudApp::CheckAndFixDependenciesAsync(
      [check](int32_t status) { check->status.store(status, std::memory_order_release); });
  startCoroutine(TakeOverCheck(check), "TakeOverCheck");
}

engine::Routine PlayServicesChecker::TakeOverCheck(std::shared_ptr<PendingCheck> check) {
  // Waiting for the SDK here once held a frame for as long as a real SDK took (seconds, on a
  // phone updating its services), and a too-late answer was dropped. The frame the cloud
  // backend turns on now follows the SDK's answer (the stand-in answers before the next frame
  // in a headless run, which therefore repeats); nothing in a match depends on it.
  int32_t status = PendingCheck::kNoAnswer;
  do {
    co_await engine::NextFrame{};
    status = check->status.load(std::memory_order_acquire);
  } while (status == PendingCheck::kNoAnswer);

  const auto took = std::chrono::steady_clock::now() - check->startedAt;
  if (took > LateAfter) {
    engine::Log::Warning(fmt::format("Cloud dependency check answered late, after {:.1f} s",
                                     std::chrono::duration<double>(took).count()));
  }
  OnChecked(status);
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
