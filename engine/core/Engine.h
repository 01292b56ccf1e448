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

/// Work that only a drawn picture needs, such as placing labels: done just before each frame is
/// drawn, and never in frames that draw nothing (a headless run without screenshots).
class DrawPreparer {
 public:
  virtual ~DrawPreparer() = default;
  virtual void prepareDraw() = 0;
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

  void addDrawPreparer(DrawPreparer* preparer);
  void removeDrawPreparer(DrawPreparer* preparer);
  /// Runs the draw preparers, in the order they were added; the frame drawer calls it before
  /// each picture.
  void prepareDraw();

  /// Tells every component the application was paused or resumed (the window lost or regained
  /// focus, the page was hidden or shown). While it is, no frame advances the scene.
  void setPaused(bool paused);

  /// Whether the player may pause now; the game allows it while a match runs. Escape, P or a
  /// pad's Start then pause, and the same keys resume (a pause outlives a change of mind here).
  void setPauseAllowed(bool allowed) noexcept { pauseAllowed_ = allowed; }
  [[nodiscard]] bool pauseAllowed() const noexcept { return pauseAllowed_; }
  /// Pauses or resumes as the pause keys do.
  void setPlayerPaused(bool paused);
  /// The player paused: frames show the scene under a "Paused" overlay and advance nothing.
  [[nodiscard]] bool playerPaused() const noexcept { return playerPaused_; }
  /// Either pause holds: the scene, its tasks, its tweens and the clocks stand still.
  [[nodiscard]] bool paused() const noexcept { return playerPaused_ || applicationPaused_; }

  void requestQuit() noexcept { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }

 private:
  TaskRunner tasks_;
  TweenManager tweens_;
  EventSystem eventSystem_;
  std::unique_ptr<Scene> scene_;
  std::vector<FrameModule*> modules_;
  std::vector<DrawPreparer*> drawPreparers_;
  bool quitRequested_ = false;
  bool applicationPaused_ = false;
  bool playerPaused_ = false;
  bool pauseAllowed_ = false;
  bool inFrame_ = false;  // between the clock's step and the end of the frame

  // The pause itself, whoever asked for it: the host (through setPaused) or a replay.
  void applyPause(bool paused);
};

}  // namespace engine
