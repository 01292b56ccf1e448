#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
}

/// Shows one of several decoration variants of a fish (or a menu prop), picked at random.
class StarRenderer : public engine::Component {
 public:
  std::vector<engine::Weak<engine::MeshRenderer>> _renderers;

  /// Hides every variant, then shows one chosen uniformly at random.
  void Init();
};
