#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace sdk::cloud {

/// How the local cloud stand-in answers; tests change it before a check starts.
struct CloudSettings {
  /// What the dependency check reports (0: available; see DependencyStatus).
  int32_t dependencyStatus = 0;
  /// How long the check works on its thread before it reports.
  std::chrono::milliseconds checkLatency{5};
};

/// The cloud SDK's application object: the platform dependency check.
class CloudApp {
 public:
  using CheckDone = std::function<void(int32_t status)>;

  static void Configure(const CloudSettings& settings);
  [[nodiscard]] static CloudSettings Settings();

  /// Checks (and would repair) the platform's dependencies on a thread of the SDK, then calls
  /// `done` with the status on that same thread: the caller moves it to its main thread. In a
  /// headless run the thread is waited for before the call returns (a seeded run repeats).
  static void CheckAndFixDependenciesAsync(CheckDone done);

  /// Blocks until every started check has reported (tests; also run at process exit).
  static void WaitForPendingChecks();
};

}  // namespace sdk::cloud
