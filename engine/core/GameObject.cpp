#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The back pointer is set before registration, so the scene receives a component that already
  // knows its object.
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  scene_->registerComponent(c);
}

void GameObject::replaceTransform(std::unique_ptr<Transform> replacement) {
  Transform* old = transform_;
  Transform* fresh = replacement.get();
  fresh->gameObject_ = this;
  old->invalidateWorld();  // the children move to a transform that keeps nothing yet
  fresh->copyFrom(*old);
  fresh->parent_ = old->parent_;
  fresh->children_ = std::move(old->children_);
  for (Transform* child : fresh->children_) child->parent_ = fresh;
  auto& siblings = old->parent_ ? old->parent_->children_ : scene_->mutableRoots();
  for (Transform*& s : siblings) {
    if (s == old) s = fresh;
  }
  old->markDead();
  components_[0] = std::move(replacement);  // the Transform is always the first component
  transform_ = fresh;
}

void GameObject::setActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  refreshActiveInHierarchy();
}

// Reads the parent's cached state, so parents must be refreshed before children. An active child
// under an inactive parent stays inactive, and the walk stops wherever the effective state did not
// change.
void GameObject::refreshActiveInHierarchy() {
  Transform* parent = transform_->parent();
  bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Indexed loops: hooks may add components or children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c == transform_) continue;  // the one Transform, always the first
    if (now) {
      scene_->notifyActive(c);
    } else {
      scene_->notifyInactive(c);
    }
    // A hook may call setActive() and re-enter this method. Going on would send outdated
    // notifications to the remaining components and children.
    if (activeInHierarchy_ != now) return;  // a hook flipped this object back; it handled the rest
  }
  for (size_t i = 0; i < transform_->children_.size(); ++i) {
    transform_->children_[i]->gameObject().refreshActiveInHierarchy();
  }
}

void Destroy(GameObject* object) {
  if (object) object->scene().destroy(object);
}

void Destroy(Component* component) {
  if (component) component->gameObject().scene().destroy(component);
}

void KeepOnSceneLoad(GameObject* object) {
  if (!object) return;
  // Only roots can be kept; for a child the flag stays unset and a warning is logged.
  if (object->transform().parent()) {
    Log::Warning("KeepOnSceneLoad only works for root GameObjects");
    return;
  }
  object->keepOnLoad_ = true;
}

}  // namespace engine
