#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/shell/WindowTypes.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

/// The scene's UI root: one canvas per window layer.
class UIRootTwoD : public engine::Component {
 public:
  static inline engine::Weak<UIRootTwoD> Instance;

  engine::Weak<engine::GameObject> firstUI;
  engine::Weak<engine::GameObject> normalCanvas;
  engine::Weak<engine::GameObject> modalCanvas;
  engine::Weak<engine::GameObject> tipCanvas;
  engine::Weak<engine::GameObject> systemCanvas;
  // FIXME: `character` (the result screen's shark preview) joins with the result screen.

  /// Puts a window under the canvas of its layer, keeping its local placement.
  void SortWindow(engine::Transform& winTransform, WindowType winType);
  void DestroyFirstUI();

 protected:
  void awake() override;
};
