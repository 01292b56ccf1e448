#pragma once
#include <memory>

#include "game/shell/ISingleton.h"

/// A plain singleton: created on first access with T's parameterless constructor and kept for
/// the rest of the process.
template <class T>
class Singleton : public ISingleton {
 public:
  static T& Instance() {
    if (!_instance) {
      _instance = new T();
      Track([] {
        delete _instance;
        _instance = nullptr;
      });
    }
    return *_instance;
  }

 protected:
  Singleton() = default;

  static inline T* _instance = nullptr;
};
