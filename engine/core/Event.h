#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Snapshot.h"

namespace engine {

/// A multicast notification: listeners are added and removed (by the id Add returned, or all
/// at once) and called in the order they were added. Invoke walks a snapshot, so a listener
/// may add or remove listeners while it runs.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener) {
    int id = nextId_++;
    listeners_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  [[nodiscard]] size_t listenerCount() const noexcept { return listeners_.size(); }

  void Invoke(Args... args) {
    ForEachListener([&](const Listener& fn) { fn(args...); });
  }

  /// Hands each listener, in order and from a snapshot, to `call` (which may guard the call).
  template <class Call>
  void ForEachListener(Call&& call) {
    ForEachInSnapshot(listeners_, [&](const Entry& e) { call(*e.fn); });
  }

 private:
  struct Entry {
    int id;
    // Shared, so that the snapshot of a dispatch copies a pointer and never the callable (a
    // large capture would be copied to the heap).
    std::shared_ptr<const Listener> fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
