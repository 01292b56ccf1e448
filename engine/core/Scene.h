#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Fwd.h"
#include "engine/core/GameObject.h"

namespace engine {

class TaskRunner;

/// Owns every GameObject and dispatches the component hooks in creation order. Mutating the
/// scene from inside a hook is safe: new components get their first update on the next pass,
/// destruction is deferred to the end of the frame.
class Scene {
 public:
  explicit Scene(TaskRunner* tasks = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// A new active object under `parent` (a root when null). Its components are created by
  /// addComponent; awake runs at once unless an ActivationBatch is open.
  GameObject* createGameObject(std::string name, Transform* parent = nullptr);

  /// An active object by name, or by a slash-separated path starting at a root ("UIRoot/Canvas").
  [[nodiscard]] GameObject* find(std::string_view nameOrPath) const;

  /// The first component of type T in creation order, skipping inactive objects unless asked.
  template <class T>
  [[nodiscard]] T* findObjectOfType(bool includeInactive = false) const {
    for (const auto& go : objects_) {
      if (!go || go->pendingDestroy_) continue;
      if (!includeInactive && !go->activeInHierarchy_) continue;
      if (T* t = go->getComponent<T>()) return t;
    }
    return nullptr;
  }
  /// Every component of type T (or derived from it), objects in creation order and each
  /// object's components in order, skipping inactive objects unless asked. The first ask for a
  /// type lists its components once; the list is then kept as components come and go, so an
  /// ask walks only that type's components instead of every object (the renderer asks for its
  /// cameras, meshes and canvases every frame).
  template <class T>
  void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    if constexpr (std::is_base_of_v<Transform, T>) {
      for (const auto& go : objects_) {  // transforms are swapped in place, and never indexed
        if (!go || go->pendingDestroy_) continue;
        if (!includeInactive && !go->activeInHierarchy_) continue;
        go->getComponents<T>(out);
      }
    } else {
      for (Component* c : typeIndex(&TypeTag<T>, &IsA<T>)) {
        const GameObject* go = c->gameObject_;
        if (go->pendingDestroy_ || c->pendingDestroy_) continue;
        if (!includeInactive && !go->activeInHierarchy_) continue;
        if constexpr (std::is_base_of_v<Component, T>) {
          out.push_back(static_cast<T*>(c));
        } else {
          out.push_back(dynamic_cast<T*>(c));
        }
      }
    }
  }

  [[nodiscard]] const std::vector<Transform*>& roots() const noexcept { return roots_; }
  /// Live objects (destruction requested but not yet carried out still counts).
  [[nodiscard]] size_t objectCount() const noexcept { return liveObjects_; }

  /// While one of these exists, awake/onEnable of new components wait; they run in creation
  /// order when the outermost batch closes. Instantiation uses it so that a whole object tree
  /// is built, and its fields set, before any of its hooks run.
  class ActivationBatch {
   public:
    explicit ActivationBatch(Scene& scene) : scene_(scene) { ++scene_.batchDepth_; }
    ~ActivationBatch();
    ActivationBatch(const ActivationBatch&) = delete;
    ActivationBatch& operator=(const ActivationBatch&) = delete;

   private:
    Scene& scene_;
  };

  // ---- frame phases, called by the loop
  void runStarts();
  void fixedUpdate();
  void update();
  void lateUpdate();
  void applicationPause(bool paused);
  /// Carries out the destructions requested during the frame.
  void flushDestroyed();

  void destroy(GameObject* object);
  void destroy(Component* component);
  /// Destroys at once, running onDisable/onDestroy; not from inside the object's own hooks.
  void destroyImmediate(GameObject* object);
  /// Destroys every root not marked to survive scene loads (a scene load's first step).
  void unloadNonPersistent();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  void addRoot(Transform* t) { roots_.push_back(t); }
  void removeRoot(Transform* t);
  [[nodiscard]] std::vector<Transform*>& mutableRoots() noexcept { return roots_; }

  void registerComponent(Component* c);
  /// The object of `c` became (or already is) active: awake and enable as needed.
  void notifyActive(Component* c);
  /// `c` was disabled: onDisable if onEnable ran.
  void notifyDisabled(Component* c);
  /// The object of `c` became inactive, or `c` is being destroyed: onDisable, tasks end.
  void notifyInactive(Component* c);
  void queueStart(Component* c);
  void destroyNow(GameObject* go);
  void destroyComponentNow(Component* c);
  void forget(Component* c);

  template <class Fn>
  void invoke(Component* c, const char* hook, Fn&& fn);

  // One per type that findObjectsOfType was asked for: its live components in the order a walk
  // of the objects gives them (by sequence: object, then component).
  struct TypeIndex {
    const void* tag;
    bool (*matches)(const Component*);
    std::vector<Component*> components;
  };
  template <class T>
  static inline const char TypeTag = 0;
  template <class T>
  static bool IsA(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  /// The list for the type `tag` stands for, made from the whole scene on the first ask.
  const std::vector<Component*>& typeIndex(const void* tag, bool (*matches)(const Component*)) const;
  void addToTypeIndexes(Component* c);
  void removeFromTypeIndexes(Component* c);
  /// The started components whose class may use the hook `bit` stands for, in creation order;
  /// built from the whole list once, then kept as components start and go.
  std::vector<Component*>& hooked(int index, uint8_t bit);
  /// Puts a component that just started into the lists of the hooks it may use.
  void addHooked(Component* c);
  void runHook(int index, uint8_t bit, const char* name, void (Component::*hook)());

  TaskRunner* tasks_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Component*> behaviours_;  // every non-Transform component, in creation order
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> pendingActivation_;
  // Weak: destroying a parent deletes the children queued after it, an object its components.
  std::vector<Weak<GameObject>> destroyQueue_;
  std::vector<Weak<Component>> componentDestroyQueue_;
  size_t liveObjects_ = 0;
  int batchDepth_ = 0;
  bool behavioursDirty_ = false;
  bool objectsDirty_ = false;
  bool tearingDown_ = false;  // in the destructor: lists are dropped whole at the end
  // The frame passes walk these instead of every component: most of a match's objects (pooled
  // fish and their parts, inactive ones waiting in the pool) have no frame hook at all.
  std::vector<Component*> hooked_[3];
  bool hookedDirty_[3] = {true, true, true};
  // At most 8 (a bit each in a component); types asked for beyond that are walked for.
  mutable std::vector<TypeIndex> typeIndexes_;
  uint64_t nextSequence_ = 0;
};

}  // namespace engine
