#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/Fwd.h"
#include "engine/core/Object.h"

namespace engine {

class Routine;
class TaskHandle;

/// Behaviour attached to a GameObject. The scene calls the hooks below; override what you need.
/// Order for one component: awake (first time its object is active), onEnable, start (before its
/// first update), then fixedUpdate / update / lateUpdate while active and enabled, onDisable,
/// onDestroy (only if awake ran).
class Component : public Object {
 public:
  ~Component() override;

  [[nodiscard]] GameObject& gameObject() const noexcept { return *gameObject_; }
  [[nodiscard]] Transform& transform() const noexcept;
  /// The object's name.
  [[nodiscard]] const std::string& name() const noexcept;

  [[nodiscard]] bool enabled() const noexcept { return enabled_; }
  void setEnabled(bool value);
  [[nodiscard]] bool isActiveAndEnabled() const noexcept;

  /// The class name without namespaces, e.g. "TimeCtrl".
  [[nodiscard]] std::string typeName() const;
  /// When the component was added, counted with the objects made in the scene.
  [[nodiscard]] uint64_t sequence() const noexcept { return sequence_; }

  /// The UI classes the component is of, as kUi* bits, set by their constructors: the UI's walks
  /// over every component of a canvas (hit tests, drawing, group states) test a bit where a
  /// dynamic_cast of each component cost most of a walk.
  static constexpr uint8_t kUiCanvas = 1, kUiCanvasGroup = 2, kUiRectMask = 4, kUiGraphic = 8, kUiSelectable = 16;
  [[nodiscard]] uint8_t uiKinds() const noexcept { return uiKinds_; }

  /// Starts a frame task owned by this component; it runs to its first suspension inside the
  /// call and ends when the owner's object is destroyed or deactivated.
  TaskHandle startCoroutine(Routine routine, std::string_view name = {});
  void stopCoroutine(const TaskHandle& handle);
  void stopCoroutine(std::string_view name);
  void stopAllCoroutines();

 protected:
  Component() = default;
  /// For the UI classes' constructors.
  void markUiKind(uint8_t kind) noexcept { uiKinds_ |= kind; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The frame hooks' own bodies only note that the component's class does not use them, so
  // the scene stops calling them: most objects of a match (fish parts, labels) have none.
  virtual void update() { unusedHooks_ |= kNoUpdate; }
  virtual void fixedUpdate() { unusedHooks_ |= kNoFixedUpdate; }
  virtual void lateUpdate() { unusedHooks_ |= kNoLateUpdate; }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool /*paused*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class TaskRunner;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // onEnable ran and onDisable has not
  bool pendingDestroy_ = false;
  bool startQueued_ = false;
  int taskCount_ = 0;  // running frame tasks owned by this component
  static constexpr uint8_t kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4;
  uint8_t unusedHooks_ = 0;
  uint8_t typeIndexes_ = 0;  // bit i: listed in the scene's type index i
  uint8_t uiKinds_ = 0;
  uint64_t sequence_ = 0;    // order of addition in the scene, shared with objects
};

/// Demangled class name of `c` without namespaces.
std::string TypeNameOf(const Component& c);
/// Demangled name of a type without namespaces or template arguments.
std::string ShortTypeName(const std::type_info& type);

}  // namespace engine
