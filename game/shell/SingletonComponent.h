#pragma once
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

/// A component singleton: found in the scene or created on a new object named after the class.
/// The first component of a type to run its creation hook wins; later ones destroy themselves.
template <class T>
class SingletonComponent : public engine::Component {
 public:
  static T* Instance() {
    // An instance whose object is being destroyed counts as gone: a scene load destroys the old
    // scene's objects at the end of the frame but builds the new ones at once, and the new
    // components must find each other, not the ones on their way out.
    if (T* existing = _Instance.get(); existing && !existing->gameObject().destroying()) return existing;
    engine::Scene& scene = engine::Engine::Get().scene();
    T* found = scene.findObjectOfType<T>();
    if (!found) {
      // Adding the component runs its creation hook, which reads Instance and finds it.
      engine::GameObject* go = scene.createGameObject(engine::ShortTypeName(typeid(T)));
      found = go->addComponent<T>();
    }
    _Instance = found;
    return found;
  }

 protected:
  void awake() override {
    if (Instance() != static_cast<T*>(this)) {
      engine::Destroy(&gameObject());
      engine::Log::Warning("has instance destory " + engine::ShortTypeName(typeid(T)));
    }
  }

  static inline engine::Weak<T> _Instance;
};
