#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Vector4.h"
#include "engine/tween/Ease.h"

namespace engine {

struct TweenData;
/// Writes the tween's value for eased progress k (0 = start value, 1 = end value).
using TweenApplyFn = void (*)(TweenData& data, float k);
/// Reads the start value when the tween begins (after its delay).
using TweenCaptureFn = void (*)(TweenData& data);

/// One tween or delayed call. Slots are pooled and reused; `generation` tells a handle whether
/// the slot still holds its tween. Targets are written through plain function pointers and a
/// fixed payload, so that starting a tween allocates nothing once the pool has warmed up.
struct TweenData {
  uint32_t generation = 0;
  bool alive = false;
  bool started = false;
  bool paused = false;
  bool unscaled = false;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  int loops = 1;  // total cycles; -1 repeats forever
  int completedLoops = 0;
  double delay = 0;
  double duration = 0;
  double elapsed = 0;  // within the current cycle
  uint64_t order = 0;  // creation order, for ticking in sequence

  // Target and values.
  void* target = nullptr;
  std::shared_ptr<detail::ObjectLife> targetLife;  // ends the tween when its object is destroyed
  const void* id = nullptr;                        // what KillTweensOf matches
  Vector4 from, to;
  const void* user = nullptr;  // extra payload of a custom tween (e.g. a property name)
  TweenApplyFn apply = nullptr;
  TweenCaptureFn capture = nullptr;
  std::function<float()> getter;
  std::function<void(float)> setter;

  std::function<void()> onUpdate;
  std::function<void()> onComplete;

  void reset();
  /// The object the tween belongs to was destroyed: the tween is over and must not write.
  [[nodiscard]] bool targetGone() const noexcept { return targetLife && !targetLife->alive; }
};

/// Handle to a tween. Every call is safe after the tween ended: it does nothing.
class Tween {
 public:
  Tween() = default;
  Tween(TweenData* data) : data_(data), generation_(data ? data->generation : 0) {}

  /// True while the tween runs (not yet completed or killed).
  [[nodiscard]] bool isActive() const noexcept { return live() != nullptr; }
  [[nodiscard]] bool isPlaying() const noexcept {
    TweenData* d = live();
    return d && !d->paused;
  }
  /// Elapsed seconds in the current cycle, after the delay.
  [[nodiscard]] float elapsed() const noexcept;

  Tween& setEase(Ease ease);
  /// Total number of cycles (-1: forever).
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);
  Tween& setDelay(float seconds);
  /// True: advance on unscaled time (runs while the time scale is 0).
  Tween& setUnscaled(bool unscaled = true);
  Tween& onUpdate(std::function<void()> fn);
  Tween& onComplete(std::function<void()> fn);
  /// Ties the tween to an object: it ends silently when the object is destroyed, and
  /// KillTweensOf(object) finds it.
  Tween& setTarget(const Object* object);
  Tween& setId(const void* id);

  void pause();
  void play();
  /// Ends the tween; with `complete`, it first jumps to its end and runs onComplete.
  void kill(bool complete = false);

  bool operator==(const Tween& o) const noexcept { return live() == o.live() && data_ == o.data_; }

 private:
  [[nodiscard]] TweenData* live() const noexcept {
    return data_ && data_->alive && data_->generation == generation_ && !data_->targetGone() ? data_ : nullptr;
  }
  TweenData* data_ = nullptr;
  uint32_t generation_ = 0;
};

}  // namespace engine
