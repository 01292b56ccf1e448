#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Replay.h"

namespace engine {

namespace {
Engine* current = nullptr;
}

Engine::Engine(Config config) {
  assert(current == nullptr && "only one Engine may exist at a time");
  current = this;
  Time::Reset();
  Random::InitState(config.seed);
  Input::Reset();
  RegisterEngineTypes();  // once per process; later calls find the types registered
  scene_ = std::make_unique<Scene>(&tasks_);
  Replay::SetPauseHandler([](bool paused) { Engine::Get().scene_->applicationPause(paused); });
}

Engine::~Engine() {
  // The scene goes first: onDestroy hooks may still stop tasks and kill tweens.
  scene_.reset();
  tasks_.stopAll();
  tweens_.killAll(false);
  current = nullptr;
}

Engine& Engine::Get() {
  assert(current != nullptr && "no Engine is running; create one (a host or a test fixture) first");
  return *current;
}

bool Engine::Exists() noexcept { return current != nullptr; }

void Engine::addModule(FrameModule* module) { modules_.push_back(module); }

void Engine::removeModule(FrameModule* module) { std::erase(modules_, module); }

void Engine::frame(double unscaledDt, int frameSteps) {
  Replay::FrameStarting(unscaledDt, frameSteps);
  Time::BeginFrame(unscaledDt, frameSteps);
  Replay::FrameStarted();
  inFrame_ = true;
  for (FrameModule* m : modules_) m->beginFrame();
  eventSystem_.process();

  scene_->runStarts();
  while (Time::BeginFixedStep()) {
    scene_->fixedUpdate();
    Time::EndFixedStep();
  }
  scene_->runStarts();  // components created by physics steps
  scene_->update();
  tasks_.tick();
  tweens_.tick(Time::deltaTime(), Time::unscaledDeltaTime());
  scene_->lateUpdate();
  scene_->flushDestroyed();

  for (FrameModule* m : modules_) m->endFrame();
  inFrame_ = false;
  Replay::FrameEnded();
}

void Engine::setPaused(bool paused) {
  // A replay applies the recorded pauses itself, at the frame they came in.
  if (Replay::PauseChanged(paused, inFrame_)) scene_->applicationPause(paused);
}

}  // namespace engine
