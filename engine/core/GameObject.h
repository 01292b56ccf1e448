#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

/// A node of the scene: a name, an active flag, a layer, a Transform and its components.
/// Create through Scene::createGameObject; destroy through engine::Destroy.
class GameObject : public Object {
 public:
  ~GameObject() override;

  std::string name;
  int layer = 0;

  [[nodiscard]] Scene& scene() const noexcept { return *scene_; }
  [[nodiscard]] Transform& transform() const noexcept { return *transform_; }

  [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
  /// Activating runs awake (first time) and onEnable on the subtree's components; deactivating
  /// runs onDisable and ends their frame tasks.
  void setActive(bool value);

  /// True once destruction was requested (it happens at the end of the frame).
  [[nodiscard]] bool destroying() const noexcept { return pendingDestroy_; }
  /// Kept when a new scene is loaded.
  [[nodiscard]] bool keepOnLoad() const noexcept { return keepOnLoad_; }

  /// Adds a component. Adding a Transform subclass replaces the object's plain Transform.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent takes component types");
    auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T* raw = owned.get();
    if constexpr (std::is_base_of_v<Transform, T>) {
      replaceTransform(std::move(owned));
    } else {
      attach(std::move(owned));
    }
    return raw;
  }

  /// The first component of type T (or derived from it), or null.
  /// getComponent<T> for a UI class that marks its kind (Component::kUi*): a bit test of each
  /// component instead of a cast.
  template <class T>
  [[nodiscard]] T* getUiComponent(uint8_t kind) const {
    for (const auto& c : components_) {
      if (c->pendingDestroy_ || !(c->uiKinds_ & kind)) continue;
      return static_cast<T*>(c.get());
    }
    return nullptr;
  }

  template <class T>
  [[nodiscard]] T* getComponent() const {
    for (const auto& c : components_) {
      if (c->pendingDestroy_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (c->pendingDestroy_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }

  /// Depth-first search of this object and its descendants, skipping inactive ones unless asked.
  template <class T>
  [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
      if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (Transform* child : transform_->children()) {
      child->gameObject().getComponentsInChildren<T>(out, includeInactive);
    }
  }

  template <class T>
  [[nodiscard]] T* getComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent()) {
      if (T* c = t->gameObject().getComponent<T>()) return c;
    }
    return nullptr;
  }

  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
    return components_;
  }
  /// When the object was made, counted with the components added to the scene.
  [[nodiscard]] uint64_t sequence() const noexcept { return sequence_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend void KeepOnSceneLoad(GameObject* object);
  GameObject(Scene& scene, std::string objectName);

  void attach(std::unique_ptr<Component> component);
  void replaceTransform(std::unique_ptr<Transform> replacement);
  /// Recomputes activeInHierarchy for this subtree and runs the enable/disable hooks.
  void refreshActiveInHierarchy();

  Scene* scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool pendingDestroy_ = false;
  bool keepOnLoad_ = false;
  uint64_t sequence_ = 0;  // creation order in the scene, shared with components
};

/// Requests destruction at the end of the frame: the object and its subtree, or one component.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// Marks a root object to survive scene loads.
void KeepOnSceneLoad(GameObject* object);

}  // namespace engine
