#pragma once
#include <exception>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace Quellio::Lumakit::Core {

/// Writes "Ads Analytics error: " + message through the registered IDebug with kind Error;
/// nothing when no IDebug is registered.
void ReportSubscriberFailure(std::string_view message);

/// A multicast notification of the kit: the engine's event (listeners called in the order
/// they were added, from a snapshot, so a subscriber may add or remove subscribers while it
/// runs; plain Invoke lets an exception reach the caller) with a guarded invoke besides.
template <class... Args>
class GuardedEvent : public engine::Event<Args...> {
 public:
  /// A subscriber that throws is reported (ReportSubscriberFailure) and the later subscribers
  /// are still called: one broken handler must not keep a notification from the others.
  void InvokeGuarded(Args... args) {
    this->ForEachListener([&](const typename engine::Event<Args...>::Listener& fn) {
      try {
        fn(args...);
      } catch (const std::exception& error) {
        ReportSubscriberFailure(error.what());
      } catch (...) {
        ReportSubscriberFailure("unknown exception");
      }
    });
  }
};

}  // namespace Quellio::Lumakit::Core
