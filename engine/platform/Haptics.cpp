/*
 * Counts each vibration made while the switch is on, and also writes it to the event log when that
 * log is enabled.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/EventLog.h"

namespace engine {

namespace {
bool hapticsOn = true;
uint64_t vibrations = 0;
}  // namespace

void Haptics::SetEnabled(bool on) noexcept { hapticsOn = on; }
bool Haptics::enabled() noexcept { return hapticsOn; }
uint64_t Haptics::count() noexcept { return vibrations; }

void Haptics::Vibrate() {
  if (!hapticsOn) return;
  ++vibrations;
  if (EventLog::enabled()) EventLog::Write("haptic");
}

}  // namespace engine
