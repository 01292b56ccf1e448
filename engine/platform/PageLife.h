#pragma once
#include <functional>

namespace engine {

/// The page's life in the browser: a tab going out of sight may be closed, discarded or frozen
/// without another event, so what must outlive the page is kept when it is hidden. In a native
/// build nothing calls back.
class PageLife {
 public:
  /// Calls `kept` each time the page goes out of sight or is left (closed, reloaded, navigated
  /// away), before the page's script copies the data folder out. One subscriber; a new one
  /// replaces it.
  static void OnHidden(std::function<void()> kept);
};

}  // namespace engine
