#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/tasks/TaskRunner.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"

namespace engine {

/// A facility the loop calls around the scene's own phases: input and network polling before,
/// rendering and audio after. Hosts and engine modules register these.
class FrameModule {
 public:
  virtual ~FrameModule() = default;
  /// Before the physics steps: read input, poll transfers.
  virtual void beginFrame() {}
  /// After deferred destruction: draw, mix audio.
  virtual void endFrame() {}
};

/// The running engine: the scene, the frame-task runner, the tweens and the frame loop.
/// Exactly one exists while the game (or a test) runs; the static accessors reach it.
class Engine {
 public:
  struct Config {
    uint64_t seed = 0;
  };

  explicit Engine(Config config);
  Engine() : Engine(Config{}) {}
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  [[nodiscard]] static bool Exists() noexcept;

  [[nodiscard]] Scene& scene() noexcept { return *scene_; }
  [[nodiscard]] TaskRunner& tasks() noexcept { return tasks_; }
  [[nodiscard]] TweenManager& tweens() noexcept { return tweens_; }
  [[nodiscard]] EventSystem& eventSystem() noexcept { return eventSystem_; }

  void addModule(FrameModule* module);
  void removeModule(FrameModule* module);

  /// One frame: modules' begin (input), UI events, starts, physics steps, update, frame tasks, tweens, late
  /// update, deferred destruction, modules' end.
  /// `frameSteps` > 1 when the frame stands for several (see Time::BeginFrame).
  void frame(double unscaledDt, int frameSteps = 1);

  /// Tells every component the application was paused or resumed.
  void setPaused(bool paused);

  void requestQuit() noexcept { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }

 private:
  TaskRunner tasks_;
  TweenManager tweens_;
  EventSystem eventSystem_;
  std::unique_ptr<Scene> scene_;
  std::vector<FrameModule*> modules_;
  bool quitRequested_ = false;
  bool inFrame_ = false;  // between the clock's step and the end of the frame
};

}  // namespace engine
