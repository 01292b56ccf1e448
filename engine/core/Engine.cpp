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
  Replay::SetPauseHandler([](bool paused) { Engine::Get().applyPause(paused); });
}

Engine::~Engine() {
  // The scene goes first: onDestroy hooks may still stop tasks and kill tweens.
  scene_.reset();
  tasks_.stopAll();
  tweens_.killAll(false);
  // Cleared last, so hooks run by the teardown above can still call Get().
  current = nullptr;
}

Engine& Engine::Get() {
  assert(current != nullptr && "no Engine is running; create one (a host or a test fixture) first");
  return *current;
}

bool Engine::Exists() noexcept { return current != nullptr; }

// The pointer is not owned: a module must be removed before it is destroyed.
void Engine::addModule(FrameModule* module) { modules_.push_back(module); }

void Engine::removeModule(FrameModule* module) { std::erase(modules_, module); }

void Engine::addDrawPreparer(DrawPreparer* preparer) { drawPreparers_.push_back(preparer); }

void Engine::removeDrawPreparer(DrawPreparer* preparer) { std::erase(drawPreparers_, preparer); }

void Engine::prepareDraw() {
  for (DrawPreparer* p : drawPreparers_) p->prepareDraw();
}

void Engine::frame(double unscaledDt, int frameSteps) {
  Replay::FrameStarting(unscaledDt, frameSteps);
  // A paused frame is a frame (it is drawn, counted and recorded) of no time: nothing timed
  // comes due during a pause.
  Time::BeginFrame(paused() ? 0.0 : unscaledDt, frameSteps);
  Replay::FrameStarted();
  inFrame_ = true;
  for (FrameModule* m : modules_) m->beginFrame();
  eventSystem_.setPaused(paused());
  eventSystem_.process();
  // The window's focus arrives as input, so that a recorded run pauses where the live one did.
  if (const auto& focus = eventSystem_.frameInput().focusChanges; !focus.empty() && focus.back() == applicationPaused_) {
    setPaused(!focus.back());
  }
  if (pauseAllowed_ || playerPaused_) {
    for (KeyCode k : {KeyCode::Escape, KeyCode::P, KeyCode::Pause}) {
      if (!Input::GetKeyDown(k)) continue;
      Input::ConsumeKeyDown(k);
      setPlayerPaused(!playerPaused_);
      break;
    }
  }
  if (paused()) {
    for (FrameModule* m : modules_) m->endFrame();
    inFrame_ = false;
    Replay::FrameEnded();
    return;
  }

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
  if (Replay::PauseChanged(paused, inFrame_)) applyPause(paused);
}

void Engine::applyPause(bool paused) {
  applicationPaused_ = paused;
  eventSystem_.setPaused(this->paused());
  scene_->applicationPause(paused);
}

void Engine::setPlayerPaused(bool paused) {
  if (paused == playerPaused_) return;
  playerPaused_ = paused;
  eventSystem_.setPaused(this->paused());
}

}  // namespace engine
