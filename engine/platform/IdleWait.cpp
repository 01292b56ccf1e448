/*
 * Keeps one pending wait between the frame that asks and the host that takes it; requests merge to
 * the earliest moment, and taking clears it for the next frame.
 */
#include "engine/platform/IdleWait.h"

namespace engine {

namespace {
struct Pending {
  bool requested = false;
  std::optional<IdleWait::Clock::time_point> until;
};
Pending pending;
}  // namespace

void IdleWait::Request(std::optional<Clock::time_point> until) noexcept {
  pending.requested = true;
  if (until && (!pending.until || *until < *pending.until)) pending.until = until;
}

bool IdleWait::Take(std::optional<Clock::time_point>& until) noexcept {
  const bool requested = pending.requested;
  until = pending.until;
  pending = Pending{};
  return requested;
}

}  // namespace engine
