#pragma once
#include <chrono>
#include <optional>

namespace engine {

/// What a frame left to wait for. Code that has nothing to do but wait for the network, or
/// for a moment of the wall clock (a retry's turn), says so each frame it waits; a headless
/// host then sleeps until a transfer moves or that moment comes instead of running frames,
/// and its virtual clock follows the wall clock over the wait.
class IdleWait {
 public:
  using Clock = std::chrono::steady_clock;

  /// This frame waits for transfers in flight, and for `until` when given (the earliest of
  /// several requests counts).
  static void Request(std::optional<Clock::time_point> until = std::nullopt) noexcept;
  /// The host: whether the frame just run asked to wait, and until when; forgets the request.
  [[nodiscard]] static bool Take(std::optional<Clock::time_point>& until) noexcept;
};

}  // namespace engine
