#include "engine/tween/TweenManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Frame times are sums of 1/60 s: allow for rounding when asking whether a duration is reached.
constexpr double kEps = 1e-6;
}  // namespace

void TweenData::reset() {
  uint32_t gen = generation;
  *this = TweenData{};
  generation = gen + 1;
}

TweenManager::TweenManager() {
  slots_.reserve(kWarmSlots);
  free_.reserve(kWarmSlots);
  active_.reserve(kWarmSlots);
  for (size_t i = 0; i < kWarmSlots; ++i) {
    slots_.push_back(std::make_unique<TweenData>());
    free_.push_back(slots_.back().get());
  }
}

TweenManager::~TweenManager() { killAll(false); }

TweenData& TweenManager::create(double duration) {
  TweenData* d;
  if (!free_.empty()) {
    d = free_.back();
    free_.pop_back();
  } else {
    slots_.push_back(std::make_unique<TweenData>());
    d = slots_.back().get();
  }
  d->reset();
  d->alive = true;
  d->duration = duration < 0 ? 0 : duration;
  d->order = nextOrder_++;
  active_.push_back(d);
  return *d;
}

void TweenManager::ApplyProgress(TweenData& d, double cycleProgress) {
  float p = static_cast<float>(std::clamp(cycleProgress, 0.0, 1.0));
  bool backwards = d.loopType == LoopType::Yoyo && d.completedLoops % 2 == 1;
  float k = Evaluate(d.ease, backwards ? 1 - p : p);
  if (d.apply) d.apply(d, k);
}

void TweenManager::Advance(TweenData& d, double dt) {
  if (!d.started) {
    d.delay -= dt;
    if (d.delay > kEps) return;
    dt = d.delay < 0 ? -d.delay : 0;  // the part of this frame after the delay ran out
    d.delay = 0;
    d.started = true;
    if (d.capture) d.capture(d);
  }
  d.elapsed += dt;
  while (d.elapsed + kEps >= d.duration) {
    ApplyProgress(d, 1.0);
    ++d.completedLoops;
    if (d.loops >= 0 && d.completedLoops >= d.loops) {
      if (d.onUpdate) d.onUpdate();
      d.alive = false;
      if (d.onComplete) d.onComplete();
      return;
    }
    if (d.duration <= 0) {  // an endless zero-length tween does one cycle per frame
      d.elapsed = 0;
      if (d.onUpdate) d.onUpdate();
      return;
    }
    d.elapsed = std::max(0.0, d.elapsed - d.duration);
  }
  ApplyProgress(d, d.elapsed / d.duration);
  if (d.onUpdate) d.onUpdate();
}

void TweenManager::Kill(TweenData& d, bool complete) {
  if (!d.alive) return;
  if (complete && !d.targetGone()) {
    if (!d.started) {
      d.started = true;
      if (d.capture) d.capture(d);
    }
    // The value the last cycle would end on: a yoyo with an even number of cycles ends at
    // its start value.
    bool endsAtStart = d.loopType == LoopType::Yoyo && d.loops > 0 && d.loops % 2 == 0;
    float k = Evaluate(d.ease, endsAtStart ? 0.0f : 1.0f);
    if (d.apply) d.apply(d, k);
    d.alive = false;
    if (d.onComplete) d.onComplete();
  } else {
    d.alive = false;
  }
}

void TweenManager::tick(float scaledDt, float unscaledDt) {
  // Tweens created by callbacks during this pass are first advanced on the next frame.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenData& d = *active_[i];
    if (!d.alive) continue;
    if (d.targetGone()) {
      d.alive = false;
      continue;
    }
    if (d.paused) continue;
    try {
      Advance(d, d.unscaled ? unscaledDt : scaledDt);
    } catch (const std::exception& e) {
      Log::Error(fmt::format("Exception in a tween callback: {}", e.what()));
      d.alive = false;
    } catch (...) {
      Log::Error("Exception in a tween callback");
      d.alive = false;
    }
  }
  // Dead slots go back to the pool only here, so a slot is never listed twice.
  size_t kept = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    TweenData* d = active_[i];
    if (d->alive) {
      active_[kept++] = d;
    } else {
      d->onUpdate = nullptr;
      d->onComplete = nullptr;
      d->getter = nullptr;
      d->setter = nullptr;
      d->targetLife.reset();
      free_.push_back(d);
    }
  }
  active_.resize(kept);
}

int TweenManager::killTweensOf(const void* id, bool complete) {
  int killed = 0;
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenData& d = *active_[i];
    if (d.alive && (d.id == id || d.target == id)) {
      Kill(d, complete);
      ++killed;
    }
  }
  return killed;
}

void TweenManager::killAll(bool complete) {
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) Kill(*active_[i], complete);
}

int TweenManager::activeCount() const noexcept {
  return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](const TweenData* d) { return d->alive; }));
}

}  // namespace engine
