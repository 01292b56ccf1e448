#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

namespace detail {
/// Shared between an object and the weak handles to it; cleared when the object is destroyed.
struct ObjectLife {
  bool alive = true;
};
}  // namespace detail

/// Base of scene objects and components: an identity that weak handles can observe.
class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] uint64_t instanceId() const noexcept { return id_; }
  [[nodiscard]] const std::shared_ptr<detail::ObjectLife>& life() const noexcept { return life_; }

 protected:
  Object();
  /// Called by the scene when the object is really destroyed; handles read null from then on.
  void markDead() noexcept { life_->alive = false; }

 private:
  friend class Scene;
  std::shared_ptr<detail::ObjectLife> life_;
  uint64_t id_;
};

/// A reference that reads as null once its target is destroyed. Keep these, never raw pointers,
/// to anything that can be destroyed while you hold it.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* target) : life_(target ? target->life() : nullptr), ptr_(target) {}

  [[nodiscard]] T* get() const noexcept { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const noexcept { return get(); }
  T& operator*() const noexcept { return *get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  void reset() noexcept {
    life_.reset();
    ptr_ = nullptr;
  }
  bool operator==(const Weak& o) const noexcept { return get() == o.get(); }
  bool operator==(const T* p) const noexcept { return get() == p; }

 private:
  std::shared_ptr<detail::ObjectLife> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
