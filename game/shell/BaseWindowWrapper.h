#pragma once
#include <typeinfo>

#include "game/shell/BaseWindow.h"
#include "game/shell/WindowMgr.h"

/// Typed access to a screen: every concrete screen T derives from BaseWindowWrapper<T>.
template <class T>
class BaseWindowWrapper : public BaseWindow {
 public:
  /// The window of class T, created hidden on first use; null when it cannot be made.
  static T* Instance() {
    if (T* cached = instance_.get()) return cached;
    instance_ = dynamic_cast<T*>(WindowMgr::Instance().GetWindow(engine::ShortTypeName(typeid(T))));
    return instance_.get();
  }

 protected:
  static inline engine::Weak<T> instance_;
};
