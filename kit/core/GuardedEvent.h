#pragma once
#include <exception>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace Quellio::Lumakit::Core {

/// Writes "Ads Analytics error: " + message through the registered IDebug with kind Error;
/// nothing when no IDebug is registered.
void ReportSubscriberFailure(std::string_view message);

/// A multicast notification of the kit: subscribers add themselves to whatever is there and are
/// called in the order they were added. Invoking walks a snapshot, so a subscriber may add or
/// remove subscribers while it runs.
template <class... Args>
class GuardedEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  [[nodiscard]] size_t listenerCount() const noexcept { return listeners_.size(); }

  /// Unguarded: an exception from a subscriber reaches the caller, later subscribers are not called.
  void Invoke(Args... args) {
    if (listeners_.empty()) return;
    const auto snapshot = listeners_;
    for (const Entry& e : snapshot) e.fn(args...);
  }

  /// A subscriber that throws is reported (ReportSubscriberFailure) and the later subscribers
  /// are still called: one broken handler must not keep a notification from the others.
  void InvokeGuarded(Args... args) {
    if (listeners_.empty()) return;
    const auto snapshot = listeners_;
    for (const Entry& e : snapshot) {
      try {
        e.fn(args...);
      } catch (const std::exception& error) {
        ReportSubscriberFailure(error.what());
      } catch (...) {
        ReportSubscriberFailure("unknown exception");
      }
    }
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace Quellio::Lumakit::Core
