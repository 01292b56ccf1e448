#include "sdk/cloud/CloudApp.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/Application.h"

namespace sdk::cloud {

namespace {

struct AppState {
  std::mutex mutex;
  CloudSettings settings;
  std::vector<std::thread> checks;

  // A check still running at exit is waited for, so it never outlives what it reports to.
  ~AppState() { JoinAll(); }

  void JoinAll() {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex);
      running.swap(checks);
    }
    for (std::thread& t : running) {
      if (t.joinable()) t.join();
    }
  }
};

AppState& State() {
  static AppState state;
  return state;
}

}  // namespace

void CloudApp::Configure(const CloudSettings& settings) {
  std::lock_guard lock(State().mutex);
  State().settings = settings;
}

CloudSettings CloudApp::Settings() {
  std::lock_guard lock(State().mutex);
  return State().settings;
}

void CloudApp::CheckAndFixDependenciesAsync(CheckDone done) {
  const CloudSettings settings = Settings();  // a check answers with the settings it started under
  std::thread check;
  try {
    check = std::thread([settings, done] {
      std::this_thread::sleep_for(settings.checkLatency);
      if (done) done(settings.dependencyStatus);
    });
  } catch (const std::system_error&) {
    // No threads to be had (a single-threaded host): the answer comes at once; the caller
    // collects it at a fixed frame either way.
    if (done) done(settings.dependencyStatus);
    return;
  }
  if (engine::Application::isHeadless()) {
    // A headless run is on the virtual clock and repeats exactly for its seed: the check still
    // answers on its own thread, but finishes before this call returns, so that the frame the
    // caller takes the answer over on does not depend on the thread's timing. In a window it
    // runs in the background, as a real SDK's does.
    check.join();
    return;
  }
  std::lock_guard lock(State().mutex);
  State().checks.push_back(std::move(check));
}

void CloudApp::WaitForPendingChecks() { State().JoinAll(); }

}  // namespace sdk::cloud
