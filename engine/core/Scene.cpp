#include "engine/core/Scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"
#include "engine/tasks/TaskRunner.h"

namespace engine {

template <class Fn>
void Scene::invoke(Component* c, const char* hook, Fn&& fn) {
  // A failing hook is reported and the frame goes on, as one broken component must not stop
  // the game.
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Exception in {}.{} on \"{}\": {}", c->typeName(), hook, c->name(), e.what()));
  } catch (...) {
    Log::Error(fmt::format("Exception in {}.{} on \"{}\"", c->typeName(), hook, c->name()));
  }
}

Scene::Scene(TaskRunner* tasks) : tasks_(tasks) {}

Scene::~Scene() {
  // Every object goes, in creation order, with its hooks; but nothing runs a frame afterwards,
  // so the lists need not be kept exact one component at a time (that was a scan of every list
  // per component: quadratic in the scene's size). Objects are freed together at the end, so
  // a hook that looks up another object still finds it, dead.
  tearingDown_ = true;
  for (size_t i = 0; i < roots_.size(); ++i) destroyNow(&roots_[i]->gameObject());  // hooks may add roots
  behaviours_.clear();
  pendingStarts_.clear();
  pendingActivation_.clear();
  for (std::vector<Component*>& list : hooked_) list.clear();
  typeIndexes_.clear();
  roots_.clear();
  objects_.clear();
}

GameObject* Scene::createGameObject(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* go = owned.get();
  go->sequence_ = nextSequence_++;
  objects_.push_back(std::move(owned));
  ++liveObjects_;
  auto transform = std::unique_ptr<Transform>(new Transform());
  transform->gameObject_ = go;
  go->transform_ = transform.get();
  go->components_.push_back(std::move(transform));
  roots_.push_back(go->transform_);
  if (parent) go->transform_->setParent(parent, false);
  return go;
}

GameObject* Scene::find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (Transform* root : roots_) {
      GameObject& go = root->gameObject();
      if (go.name != rootName || !go.activeInHierarchy_ || go.pendingDestroy_) continue;
      Transform* t = root->find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
    }
    return nullptr;
  }
  for (const auto& go : objects_) {
    if (go && !go->pendingDestroy_ && go->activeInHierarchy_ && go->name == nameOrPath) return go.get();
  }
  return nullptr;
}

void Scene::removeRoot(Transform* t) { std::erase(roots_, t); }

void Scene::registerComponent(Component* c) {
  c->sequence_ = nextSequence_++;
  if (!typeIndexes_.empty()) addToTypeIndexes(c);
  behaviours_.push_back(c);
  if (c->gameObject_->activeInHierarchy_) notifyActive(c);
}

void Scene::notifyActive(Component* c) {
  if (batchDepth_ > 0) {
    pendingActivation_.push_back(c);
    return;
  }
  if (c->pendingDestroy_ || !c->gameObject_->activeInHierarchy_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    invoke(c, "awake", [c] { c->awake(); });
  }
  // awake may have disabled, deactivated or destroyed its own object.
  if (c->enabled_ && !c->enableNotified_ && !c->pendingDestroy_ && !c->gameObject_->pendingDestroy_ &&
      c->gameObject_->activeInHierarchy_) {
    c->enableNotified_ = true;
    invoke(c, "onEnable", [c] { c->onEnable(); });
    queueStart(c);
  }
}

void Scene::notifyDisabled(Component* c) {
  if (c->enableNotified_) {
    c->enableNotified_ = false;
    invoke(c, "onDisable", [c] { c->onDisable(); });
  }
}

void Scene::notifyInactive(Component* c) {
  notifyDisabled(c);
  if (tasks_ && c->taskCount_ > 0) tasks_->stopOwnedBy(c);
}

void Scene::queueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStarts_.push_back(c);
}

Scene::ActivationBatch::~ActivationBatch() {
  if (--scene_.batchDepth_ > 0) return;
  // Index loop: activation hooks may create more objects, which join the end of the list.
  auto& pending = scene_.pendingActivation_;
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i];
    if (c) scene_.notifyActive(c);
  }
  pending.clear();
}

void Scene::runStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    addHooked(c);
    invoke(c, "start", [c] { c->start(); });
  }
  pendingStarts_.clear();
}

std::vector<Component*>& Scene::hooked(int index, uint8_t bit) {
  std::vector<Component*>& list = hooked_[index];
  if (hookedDirty_[index]) {
    hookedDirty_[index] = false;
    list.clear();
    for (Component* c : behaviours_) {
      if (c && c->started_ && !(c->unusedHooks_ & bit)) list.push_back(c);
    }
  }
  return list;
}

void Scene::addHooked(Component* c) {
  constexpr uint8_t kBits[3] = {Component::kNoFixedUpdate, Component::kNoUpdate, Component::kNoLateUpdate};
  for (int index = 0; index < 3; ++index) {
    std::vector<Component*>& list = hooked_[index];
    if (hookedDirty_[index] || (c->unusedHooks_ & kBits[index])) continue;  // a rebuild, or no hook
    // In creation order, as a rebuild from behaviours_ would place it: after the last earlier
    // one (where a rebuild walked every component of the scene: a pooled fish's first start in
    // play was one). Searched from the back, where a component just made belongs: from the
    // front, each start walked the whole list, and a sea of sixteen times the fish spent more on
    // its fish's first starts than on steering them.
    auto at = list.end();
    for (; at != list.begin(); --at) {
      const Component* other = *(at - 1);
      if (other && other->sequence_ < c->sequence_) break;
    }
    list.insert(at, c);
  }
}

// The per-frame passes walk their list up to its size at the start: destroyed components are
// nulled, never erased, while a pass runs; afterwards the list sheds them, and the components
// whose class turned out not to have the hook.
void Scene::runHook(int index, uint8_t bit, const char* name, void (Component::*hook)()) {
  std::vector<Component*>& list = hooked(index, bit);
  const size_t n = list.size();
  bool shed = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || (c->unusedHooks_ & bit)) {
      shed = true;
      continue;
    }
    if (!c->isActiveAndEnabled()) continue;
    invoke(c, name, [c, hook] { (c->*hook)(); });
    // The class's own hook body said it has none.
    if (c->unusedHooks_ & bit) shed = true;
  }
  if (shed) std::erase_if(list, [bit](const Component* c) { return !c || (c->unusedHooks_ & bit); });
}

void Scene::fixedUpdate() { runHook(0, Component::kNoFixedUpdate, "fixedUpdate", &Component::fixedUpdate); }

void Scene::update() { runHook(1, Component::kNoUpdate, "update", &Component::update); }

void Scene::lateUpdate() { runHook(2, Component::kNoLateUpdate, "lateUpdate", &Component::lateUpdate); }

void Scene::applicationPause(bool paused) {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c && c->awoken_ && !c->pendingDestroy_) {
      invoke(c, "onApplicationPause", [c, paused] { c->onApplicationPause(paused); });
    }
  }
}

void Scene::destroy(GameObject* go) {
  if (!go || go->pendingDestroy_ || !go->life()->alive) return;
  go->pendingDestroy_ = true;
  destroyQueue_.push_back(go);
}

void Scene::destroy(Component* c) {
  if (!c || c->pendingDestroy_) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
    return;
  }
  c->pendingDestroy_ = true;
  componentDestroyQueue_.push_back(c);
}

void Scene::flushDestroyed() {
  // onDestroy hooks may request further destructions; they are carried out in the same pass.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
      if (Component* c = componentDestroyQueue_[i].get()) destroyComponentNow(c);
    }
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
      if (GameObject* go = destroyQueue_[i].get()) destroyNow(go);
    }
    destroyQueue_.clear();
  }

  if (behavioursDirty_) {
    std::erase(behaviours_, nullptr);
    behavioursDirty_ = false;
  }
  if (objectsDirty_) {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& go) { return go == nullptr; });
    objectsDirty_ = false;
  }
}

namespace {

constexpr size_t kMaxTypeIndexes = 8;

// The order a walk of the scene meets components in: objects by creation, then each object's
// components by addition.
bool WalkedBefore(const Component* a, const Component* b) {
  const uint64_t objectA = a->gameObject().sequence(), objectB = b->gameObject().sequence();
  return objectA != objectB ? objectA < objectB : a->sequence() < b->sequence();
}

}  // namespace

const std::vector<Component*>& Scene::typeIndex(const void* tag, bool (*matches)(const Component*)) const {
  for (const TypeIndex& index : typeIndexes_) {
    if (index.tag == tag) return index.components;
  }
  // Beyond the last bit a component has for its indexes, a type is walked for on every ask.
  static std::vector<Component*> walked;
  std::vector<Component*>* list = &walked;
  uint8_t bit = 0;
  if (typeIndexes_.size() < kMaxTypeIndexes) {
    typeIndexes_.reserve(kMaxTypeIndexes);  // so that a list handed out never moves
    bit = static_cast<uint8_t>(1u << typeIndexes_.size());
    typeIndexes_.push_back({tag, matches, {}});
    list = &typeIndexes_.back().components;
  }
  list->clear();
  for (const auto& go : objects_) {
    if (!go) continue;
    for (const auto& owned : go->components_) {
      Component* c = owned.get();
      if (c == go->transform_ || !matches(c)) continue;
      list->push_back(c);
      c->typeIndexes_ |= bit;
    }
  }
  return *list;
}

void Scene::addToTypeIndexes(Component* c) {
  for (size_t i = 0; i < typeIndexes_.size(); ++i) {
    TypeIndex& index = typeIndexes_[i];
    if (!index.matches(c)) continue;
    // Usually a new object's: the end of the list.
    std::vector<Component*>& list = index.components;
    list.insert(std::upper_bound(list.begin(), list.end(), c, WalkedBefore), c);
    c->typeIndexes_ |= static_cast<uint8_t>(1u << i);
  }
}

void Scene::removeFromTypeIndexes(Component* c) {
  for (size_t i = 0; i < typeIndexes_.size(); ++i) {
    if (!(c->typeIndexes_ & (1u << i))) continue;
    std::vector<Component*>& list = typeIndexes_[i].components;
    auto it = std::lower_bound(list.begin(), list.end(), c, WalkedBefore);
    if (it != list.end() && *it == c) list.erase(it);
  }
  c->typeIndexes_ = 0;
}

void Scene::forget(Component* c) {
  if (tearingDown_) return;
  if (c->typeIndexes_) removeFromTypeIndexes(c);
  auto nullOut = [c](std::vector<Component*>& list) {
    for (Component*& entry : list) {
      if (entry == c) entry = nullptr;
    }
  };
  nullOut(behaviours_);
  nullOut(pendingStarts_);
  nullOut(pendingActivation_);
  for (std::vector<Component*>& list : hooked_) nullOut(list);
  behavioursDirty_ = true;
}

void Scene::destroyComponentNow(Component* c) {
  if (c->gameObject_->activeInHierarchy_) notifyInactive(c);
  if (tasks_ && c->taskCount_ > 0) tasks_->stopOwnedBy(c);
  if (c->awoken_) invoke(c, "onDestroy", [c] { c->onDestroy(); });
  forget(c);
  c->markDead();
  auto& list = c->gameObject_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Scene::destroyNow(GameObject* go) {
  if (!go->life()->alive) return;
  go->pendingDestroy_ = true;
  if (go->activeInHierarchy_) {
    // The subtree goes inactive first, as a whole, so onDisable sees every object still there.
    go->activeSelf_ = false;
    go->refreshActiveInHierarchy();
  }
  while (!go->transform_->children_.empty()) destroyNow(&go->transform_->children_.back()->gameObject());

  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (tasks_ && c->taskCount_ > 0) tasks_->stopOwnedBy(c);
    if (c->awoken_ && c != go->transform_) invoke(c, "onDestroy", [c] { c->onDestroy(); });
    forget(c);
    c->markDead();
  }
  Transform* t = go->transform_;
  if (t->parent_) {
    // Children go last first, so the usual removal is the last entry.
    std::vector<Transform*>& siblings = t->parent_->children_;
    if (!siblings.empty() && siblings.back() == t) {
      siblings.pop_back();
    } else {
      std::erase(siblings, t);
    }
    t->parent_ = nullptr;
  } else if (!tearingDown_) {  // tearing down, the destructor walks the roots by index
    removeRoot(t);
  }
  go->markDead();
  --liveObjects_;
  if (tearingDown_) return;
  for (auto& owned : objects_) {
    if (owned.get() == go) {
      // Deleting here is safe: no hook of this object is on the stack (destruction is
      // deferred to the end of the frame or requested from outside the object).
      owned.reset();
      objectsDirty_ = true;
      break;
    }
  }
}

void Scene::destroyImmediate(GameObject* go) {
  if (go && go->life()->alive) destroyNow(go);
}

void Scene::unloadNonPersistent() {
  std::vector<GameObject*> doomed;
  for (Transform* root : roots_) {
    if (!root->gameObject().keepOnLoad_) doomed.push_back(&root->gameObject());
  }
  for (GameObject* go : doomed) destroy(go);
}

}  // namespace engine
