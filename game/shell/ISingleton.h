#pragma once
#include <functional>

/// Marks the plain (non-component) singletons.
class ISingleton {
 public:
  ISingleton() = default;
  virtual ~ISingleton() = default;
  ISingleton(const ISingleton&) = delete;
  ISingleton& operator=(const ISingleton&) = delete;

  /// Deletes every plain singleton created so far, newest first. The game never calls this
  /// (its singletons live for the whole process); tests that run several engines in one process
  /// do, between engines.
  static void DestroyAll();

 protected:
  static void Track(std::function<void()> destroy);
};
