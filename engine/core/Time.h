#pragma once
#include <cstdint>

namespace engine {

/// The game clock, advanced by the loop. Inside a physics step deltaTime reads the fixed step
/// and time reads the physics clock, so step code can use the same expressions as frame code.
class Time {
 public:
  static float deltaTime() noexcept;
  static float unscaledDeltaTime() noexcept;
  static float fixedDeltaTime() noexcept;
  static float timeScale() noexcept;
  /// 0 stops scaled time (and with it physics steps); unscaled time goes on.
  static void setTimeScale(float scale) noexcept;
  /// Scaled seconds since start.
  static float time() noexcept;
  static float unscaledTime() noexcept;
  static float fixedTime() noexcept;
  /// time() and unscaledTime() at full precision. A float clock rounds by more than the
  /// difference that decides on which frame a wait of some seconds ends.
  static double preciseTime() noexcept;
  static double preciseUnscaledTime() noexcept;
  static int frameCount() noexcept;
  static bool inFixedStep() noexcept;

  // ---- driven by the loop
  static void Reset() noexcept;
  /// `frames`: how many frames of the frame count this one stands for, more than one when a
  /// host slept through a wait and the clock moves on by the frames it would have run.
  static void BeginFrame(double unscaledDt, int frames = 1) noexcept;
  /// Runs one fixed step's bookkeeping if the physics clock lags the game clock; false otherwise.
  static bool BeginFixedStep() noexcept;
  static void EndFixedStep() noexcept;
  /// Starts the physics clock afresh from the game clock: the next step comes a whole fixed
  /// step from now, whatever was left over. Called when a simulation starts, so that how its
  /// steps fall on the frames does not depend on how many frames went before.
  static void RestartFixedSteps() noexcept;
};

}  // namespace engine
