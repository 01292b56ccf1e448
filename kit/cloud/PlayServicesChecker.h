#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"
#include "kit/core/IStartup.h"

namespace Quellio::Lumakit::Core {

/// Runs the cloud SDK's platform dependency check at start-up. The check completes on a thread
/// of the SDK; the main thread looks for its answer once a frame, without ever waiting for it,
/// and takes it over on the first frame it is there, however long the SDK took.
class PlayServicesChecker : public engine::Component, public IStartup {
 public:
  /// The check's result: 0 available, any other value a reason why not (7 "other" until known).
  int32_t DependencyStatus = 7;
  bool IsFinishedChecking = false;

  /// An answer that takes longer than this (wall-clock time from the start-up) is reported as
  /// late in one log line when it comes. A setting so that tests need not wait that long.
  static inline std::chrono::milliseconds LateAfter{10'000};

  void Startup() override;

 private:
  struct PendingCheck;
  engine::Routine TakeOverCheck(std::shared_ptr<PendingCheck> check);
  void OnChecked(int32_t status);
};

}  // namespace Quellio::Lumakit::Core
