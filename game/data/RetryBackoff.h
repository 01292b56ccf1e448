#pragma once
#include <chrono>

/// When a failed fetch may be tried again: after the first failure in a row one delay, then
/// twice as long after each further one, up to a cap; a success starts over. Kept on the wall
/// clock, like the downloads themselves, so a headless run's fast virtual clock cannot turn it
/// into a storm of requests.
class RetryBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  /// The first delay and the cap (tests shorten them).
  static inline Clock::duration firstDelay = std::chrono::seconds(1);
  static inline Clock::duration maxDelay = std::chrono::seconds(32);

  void Failed(Clock::time_point now = Clock::now());
  void Succeeded() noexcept { failures_ = 0; }

  /// How long to wait before the next try; zero when it may start now.
  [[nodiscard]] Clock::duration Wait(Clock::time_point now = Clock::now()) const noexcept;
  /// Failures since the last success.
  [[nodiscard]] int Failures() const noexcept { return failures_; }

 private:
  int failures_ = 0;
  Clock::time_point retryAt_{};
};
