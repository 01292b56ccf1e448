/*
 * Keeps one process-wide failure flag and the set of outputs already reported, both behind a
 * mutex. A report records first, then logs and asks the engine to quit after the lock is released.
 */
#include "engine/core/RunOutcome.h"

#include <mutex>
#include <string>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct OutcomeState {
  std::mutex mutex;
  bool failed = false;
  std::set<std::string, std::less<>> reported;
};

OutcomeState& S() {
  static OutcomeState s;
  return s;
}

// Records the failure; false when `output` was already reported.
bool Record(std::string_view output) {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  if (!output.empty()) {
    // Returning early loses nothing: the first report of this output already set `failed`.
    if (s.reported.count(output)) return false;
    s.reported.emplace(output);
  }
  s.failed = true;
  return true;
}

void EndTheRun() {
  // A failure before the engine exists has no loop to stop, but the flag stays set.
  if (Engine::Exists()) Engine::Get().requestQuit();
}

}  // namespace

void RunOutcome::OutputFailed(std::string_view output, std::string_view what) {
  if (!Record(output)) return;
  Log::Error(std::string(what) + "; the run ends with exit code 1");
  EndTheRun();
}

void RunOutcome::Fatal(std::string_view what) {
  // An empty name skips the duplicate check, so every fatal message is logged.
  Record({});
  Log::Error(what);
  EndTheRun();
}

bool RunOutcome::failed() {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  return s.failed;
}

void RunOutcome::Reset() {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  s.failed = false;
  s.reported.clear();
}

}  // namespace engine
