#pragma once

namespace Quellio::Lumakit::Core {

/// The pause the full-screen ad units put on the game while an ad is open: the game clock and
/// the sound, saved and restored. The unit's own fields hold the saved state.
struct AdGamePause {
  /// The mediation configuration's pauseGameSound. Without a mediation service or configuration
  /// (package off, asset missing) the configuration's default holds: ads pause the game.
  [[nodiscard]] static bool PauseGameSound();

  /// Saves the time scale and the listener's pause and stops both, unless `paused` already.
  static void Pause(float& gameTimeScale, bool& soundPause, bool& paused);
  /// Restores what Pause saved, when `paused`.
  static void Resume(float gameTimeScale, bool soundPause, bool& paused);
};

}  // namespace Quellio::Lumakit::Core
