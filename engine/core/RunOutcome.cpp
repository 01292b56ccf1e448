#include "engine/core/RunOutcome.h"

#include <mutex>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct OutcomeState {
  std::mutex mutex;
  bool failed = false;
  std::string first;
  std::set<std::string, std::less<>> reported;
};

OutcomeState& S() {
  static OutcomeState s;
  return s;
}

// Records the failure; false when `output` was already reported.
bool Record(std::string_view output, std::string_view what) {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  if (!output.empty()) {
    if (s.reported.count(output)) return false;
    s.reported.emplace(output);
  }
  if (!s.failed) s.first = std::string(what);
  s.failed = true;
  return true;
}

void EndTheRun() {
  if (Engine::Exists()) Engine::Get().requestQuit();
}

}  // namespace

void RunOutcome::OutputFailed(std::string_view output, std::string_view what) {
  if (!Record(output, what)) return;
  Log::Error(std::string(what) + "; the run ends with exit code 1");
  EndTheRun();
}

void RunOutcome::Fatal(std::string_view what) {
  Record({}, what);
  Log::Error(what);
  EndTheRun();
}

bool RunOutcome::failed() {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  return s.failed;
}

std::string RunOutcome::firstFailure() {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  return s.first;
}

void RunOutcome::Reset() {
  OutcomeState& s = S();
  std::lock_guard lock(s.mutex);
  s.failed = false;
  s.first.clear();
  s.reported.clear();
}

}  // namespace engine
