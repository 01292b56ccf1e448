#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace engine {

/// The page's side of replays. A browser build records every run (web/page-replay.js asks for
/// it with --record), and the result screen offers the recording to the player as a download;
/// natively --record writes the file as the run goes, so nothing is offered there. Whether the
/// offer shows is kept in the recording, so that its replay, in a page or natively, lays the
/// result screen out as the recorded run did and a recorded tap lands on the same button.
class PageReplay {
 public:
  /// The recording header's key that keeps whether the offer showed.
  static constexpr const char* kHeaderKey = "save_offered";

  /// Whether a recording made by this build offers its file (true in a browser build).
  [[nodiscard]] static bool OffersWhileRecording() noexcept;
  /// Whether the result screen shows "Save replay" now: a run that records and offers, or the
  /// replay of a run that did.
  [[nodiscard]] static bool Offered();
  /// Hands the player the recording so far as a download named by FileName(). False, with a
  /// logged reason, when there is nothing to hand out (a replay, a native run, a failed write).
  static bool Save();
  /// The download's name: the seed and the local date and minute,
  /// "sharkarena-seed3-2027-01-04-1830.replay".
  [[nodiscard]] static std::string FileName(uint64_t seed, const std::tm& local);
  /// The page was asked to play a replay it cannot: it shows `reason` in place of the game, and
  /// a way to play it anyway when only the build that wrote it differs. Nothing natively, where
  /// the line on stderr and the exit code say it.
  static void Refused(const std::string& reason, bool otherBuild);
};

}  // namespace engine
