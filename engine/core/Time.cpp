#include "engine/core/Time.h"

namespace engine {

namespace {

struct Clock {
  double time = 0, unscaledTime = 0, fixedTime = 0;
  double deltaTime = 0, unscaledDeltaTime = 0;
  double fixedDeltaTime = 0.02;
  float timeScale = 1;
  int frameCount = 0;
  bool inFixed = false;
  int stepsThisFrame = 0;
};

Clock clock;

// After a long hitch the physics clock catches up at most this far in one frame, so that a
// stall does not turn into a burst of steps (a spiral of death).
constexpr int kMaxStepsPerFrame = 8;

}  // namespace

float Time::deltaTime() noexcept {
  return static_cast<float>(clock.inFixed ? clock.fixedDeltaTime : clock.deltaTime);
}
float Time::unscaledDeltaTime() noexcept { return static_cast<float>(clock.unscaledDeltaTime); }
float Time::fixedDeltaTime() noexcept { return static_cast<float>(clock.fixedDeltaTime); }
float Time::timeScale() noexcept { return clock.timeScale; }
void Time::setTimeScale(float scale) noexcept { clock.timeScale = scale < 0 ? 0 : scale; }
float Time::time() noexcept { return static_cast<float>(clock.inFixed ? clock.fixedTime : clock.time); }
float Time::unscaledTime() noexcept { return static_cast<float>(clock.unscaledTime); }
float Time::fixedTime() noexcept { return static_cast<float>(clock.fixedTime); }
double Time::preciseTime() noexcept { return clock.inFixed ? clock.fixedTime : clock.time; }
double Time::preciseUnscaledTime() noexcept { return clock.unscaledTime; }
int Time::frameCount() noexcept { return clock.frameCount; }
bool Time::inFixedStep() noexcept { return clock.inFixed; }

void Time::Reset() noexcept { clock = Clock{}; }

void Time::BeginFrame(double unscaledDt, int frames) noexcept {
  clock.frameCount += frames > 1 ? frames : 1;
  clock.unscaledDeltaTime = unscaledDt;
  clock.deltaTime = unscaledDt * clock.timeScale;
  clock.unscaledTime += unscaledDt;
  clock.time += clock.deltaTime;
  clock.stepsThisFrame = 0;
}

bool Time::BeginFixedStep() noexcept {
  // The small tolerance keeps 0.02 s steps on a 1/60 s frame from drifting by rounding.
  if (clock.fixedTime + clock.fixedDeltaTime > clock.time + 1e-9) return false;
  if (clock.stepsThisFrame >= kMaxStepsPerFrame) {
    clock.fixedTime = clock.time;  // drop the backlog
    return false;
  }
  ++clock.stepsThisFrame;
  clock.fixedTime += clock.fixedDeltaTime;
  clock.inFixed = true;
  return true;
}

void Time::EndFixedStep() noexcept { clock.inFixed = false; }

void Time::RestartFixedSteps() noexcept { clock.fixedTime = clock.time; }

}  // namespace engine
