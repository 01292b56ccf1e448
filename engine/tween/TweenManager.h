#pragma once
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

/// Owns the running tweens and advances them once per frame, after the frame tasks.
class TweenManager {
 public:
  /// Makes the first slots up front, so a running game's tweens come from the pool.
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// A fresh slot, active, with default settings (OutQuad, one cycle, scaled time).
  TweenData& create(double duration);

  void tick(float scaledDt, float unscaledDt);
  /// Kills the tweens whose id or target object is `id`; returns how many.
  int killTweensOf(const void* id, bool complete = false);
  void killAll(bool complete = false);
  [[nodiscard]] int activeCount() const noexcept;

  /// Ends `d` (with `complete`: end value and onComplete first). Used by Tween::kill.
  static void Kill(TweenData& d, bool complete);

 private:
  static void Advance(TweenData& d, double dt);
  static void ApplyProgress(TweenData& d, double cycleProgress);

  static constexpr size_t kWarmSlots = 256;

  std::vector<std::unique_ptr<TweenData>> slots_;
  std::vector<TweenData*> free_;
  std::vector<TweenData*> active_;  // in creation order
  uint64_t nextOrder_ = 1;
};

}  // namespace engine
