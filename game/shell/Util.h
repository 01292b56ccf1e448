#pragma once
#include <string_view>

#include "engine/core/GameObject.h"

/// Small component helpers shared by the shell and the screens.
struct Util {
  /// The component T of `go`, added when `go` has none.
  template <class T>
  static T* AddMissingComponent(engine::GameObject* go) {
    if (T* existing = go->getComponent<T>()) return existing;
    return go->addComponent<T>();
  }

  /// The component T of the descendant of `_obj` at the slash-separated path `_target`;
  /// null when the path does not exist (or the object there has no T).
  template <class T>
  static T* GetChildControl(engine::GameObject* _obj, std::string_view _target) {
    engine::Transform* t = _obj->transform().find(_target);
    return t ? t->gameObject().getComponent<T>() : nullptr;
  }
};
