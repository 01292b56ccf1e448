#pragma once
#include <cstdint>

namespace engine {

/// The vibration motor: a global on/off switch and a vibrate call. On this desktop build a
/// vibration is counted and written to the events file (kind "haptic"); a host with a gamepad
/// may forward it as a rumble.
class Haptics {
 public:
  static void SetEnabled(bool on) noexcept;
  [[nodiscard]] static bool enabled() noexcept;
  /// Vibrates once if switched on.
  static void Vibrate();
  /// Vibrations made since start (switched-off calls do not count).
  [[nodiscard]] static uint64_t count() noexcept;
};

}  // namespace engine
