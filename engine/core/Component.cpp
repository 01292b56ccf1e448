/*
 * Connects a component to its object, scene and the engine's task runner. Its own state is little
 * more than the enabled flag; hooks are reached through scene notifications, and coroutine calls
 * go to the running Engine with this component as owner. Most methods read `gameObject_`
 * unchecked, so they need the component to be attached first.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tasks/TaskRunner.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const noexcept { return gameObject_->transform(); }

const std::string& Component::name() const noexcept { return gameObject_->name; }

bool Component::isActiveAndEnabled() const noexcept {
  return enabled_ && !pendingDestroy_ && !gameObject_->destroying() && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // On an inactive object only the flag changes; GameObject notifies the scene about its
  // components when it becomes active.
  if (!gameObject_->activeInHierarchy()) return;
  Scene& scene = gameObject_->scene();
  if (value) {
    scene.notifyActive(this);
  } else {
    // Disabling a component leaves its frame tasks running; only its object's state ends them.
    scene.notifyDisabled(this);
  }
}

std::string Component::typeName() const { return TypeNameOf(*this); }

std::string TypeNameOf(const Component& c) { return ShortTypeName(typeid(c)); }

std::string ShortTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  // __cxa_demangle returns malloc'ed memory, so the deleter must be free. If it fails, the mangled
  // name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : mangled;
  // Drop template arguments, then namespaces: "engine::ui::Button" -> "Button".
  if (size_t lt = full.find('<'); lt != std::string::npos) full.resize(lt);
  // Must follow the cut at '<': in "a::Box<b::Item>" the last "::" lies inside the arguments and
  // would leave "Item>".
  if (size_t colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
  return full;
}

TaskHandle Component::startCoroutine(Routine routine, std::string_view name) {
  return Engine::Get().tasks().start(this, std::move(routine), name);
}

// The handle alone picks the task, whereas stopping by name also passes this component as the
// owner.
void Component::stopCoroutine(const TaskHandle& handle) { Engine::Get().tasks().stop(handle); }

void Component::stopCoroutine(std::string_view name) { Engine::Get().tasks().stopByName(this, name); }

void Component::stopAllCoroutines() { Engine::Get().tasks().stopOwnedBy(this); }

}  // namespace engine
