#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Fwd.h"

namespace engine {

/// Progress of an asynchronous scene load.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
};

/// Loads scenes by name. A scene is whatever its registered builder creates; loading first
/// destroys every root object not marked to survive loads.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  static void RegisterScene(const std::string& name, Builder builder);
  [[nodiscard]] static bool HasScene(const std::string& name);
  /// Loads at once; false (and an error line) when no such scene exists.
  static bool LoadScene(const std::string& name);
  /// Unloads now and builds the scene on the next frame, when progress becomes 1.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
};

}  // namespace engine
