/*
 * Turns the count of failures in a row into the next allowed time.
 */
#include "game/data/RetryBackoff.h"

#include <algorithm>

void RetryBackoff::Failed(Clock::time_point now) {
  Clock::duration delay = firstDelay;
  // With the defaults, failures_ of 0, 1 and 2 gives 1, 2 and 4 s; stopping at the cap keeps the
  // doubling from overflowing.
  for (int i = 0; i < failures_ && delay < maxDelay; ++i) delay *= 2;
  ++failures_;
  retryAt_ = now + std::min(delay, maxDelay);
}

RetryBackoff::Clock::duration RetryBackoff::Wait(Clock::time_point now) const noexcept {
  if (failures_ == 0 || now >= retryAt_) return Clock::duration::zero();
  return retryAt_ - now;
}
