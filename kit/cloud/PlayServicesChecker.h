#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"
#include "kit/core/IStartup.h"

namespace Quellio::Lumakit::Core {

/// Runs the cloud SDK's platform dependency check at start-up. The check completes on a thread
/// of the SDK; the result is taken over on the main thread at the next frame after the start-up,
/// which waits for the SDK's thread if it has not reported yet, so that the frame on which the
/// cloud backend turns on is the same in every run.
class PlayServicesChecker : public engine::Component, public IStartup {
 public:
  /// The check's result: 0 available, any other value a reason why not (7 "other" until known).
  int32_t DependencyStatus = 7;
  bool IsFinishedChecking = false;

  void Startup() override;

 private:
  struct PendingCheck;
  engine::Routine TakeOverCheck(std::shared_ptr<PendingCheck> check);
  void OnChecked(int32_t status);
};

}  // namespace Quellio::Lumakit::Core
