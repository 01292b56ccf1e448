#pragma once
#include <string_view>

namespace engine {

/// Failures that decide how the process ends, wherever they happen: an output the command line
/// asked for (the events file, the WAV file, the screenshot, a record) that could not be
/// written, or a game that cannot go on (its main scene or a window missing). Each is reported
/// in one error line, asks the loop to end after the frame, and makes the exit code 1. A run is
/// never reported as a success when something it was asked to write is missing or cut short.
class RunOutcome {
 public:
  /// `what` failed (a full sentence naming the file and the reason). Reported once per `output`
  /// (say "--events"): an output that keeps failing does not flood the log.
  static void OutputFailed(std::string_view output, std::string_view what);
  /// The game cannot go on: `what` is logged as it is.
  static void Fatal(std::string_view what);

  /// Whether anything failed.
  [[nodiscard]] static bool failed();
  /// Forgets the failures (tests that run several games in one process).
  static void Reset();
};

}  // namespace engine
