#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class ObjectPool;

/// The recycling record of one pool key: the objects free to hand out, oldest first. Objects
/// handed out are not tracked; they come back through Reclaim. Used only by ObjectPool.
class ObjectInfo {
 public:
  /// Free objects, oldest first. A ring over one buffer: taking from the front and returning at
  /// the back reuse its slots, so a warm pool cycles without allocating (a deque frees and
  /// reallocates its blocks as the front moves on).
  class FreeList {
   public:
    [[nodiscard]] size_t size() const noexcept { return count_; }
    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
    /// The i-th oldest free object; null if it was destroyed while free.
    [[nodiscard]] engine::GameObject* operator[](size_t i) const {
      return slots_[(head_ + i) % slots_.size()].get();
    }
    void push_back(engine::GameObject* go);
    engine::Weak<engine::GameObject> pop_front();

   private:
    std::vector<engine::Weak<engine::GameObject>> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
  };

  ObjectInfo(std::string key, ObjectPool& owner) : path(std::move(key)), owner_(&owner) {}

  FreeList canUseList;
  std::string path;  // the pool key, a resource path below "Prefab/"
  /// Objects made for the key so far: the most that were ever in use at once.
  int created = 0;

  /// The oldest free object, or a new one made from the key's template under the pool's
  /// object; null when the template is missing.
  [[nodiscard]] engine::GameObject* Get();
  /// Deactivates `go` and makes it the newest free object.
  void Reclaim(engine::GameObject* go);

 private:
  // The record lives in its pool's objectDic, so the pool outlives it.
  ObjectPool* owner_;
};
