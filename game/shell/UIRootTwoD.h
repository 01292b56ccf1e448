#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/shell/WindowTypes.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class UICharacterProxy;

/// The scene's UI root: one canvas per window layer.
class UIRootTwoD : public engine::Component {
 public:
  static inline engine::Weak<UIRootTwoD> Instance;

  engine::Weak<engine::GameObject> firstUI;
  engine::Weak<engine::GameObject> normalCanvas;
  engine::Weak<engine::GameObject> modalCanvas;
  engine::Weak<engine::GameObject> tipCanvas;
  engine::Weak<engine::GameObject> systemCanvas;
  /// The one menu shark, shared by the screens that show it; made on first request.
  std::shared_ptr<UICharacterProxy> character;

  /// Puts a window under the canvas of its layer, keeping its local placement.
  void SortWindow(engine::Transform& winTransform, WindowType winType);
  void DestroyFirstUI();
  /// Gives `cha` the shared menu shark, hidden; the first call takes it from the pool
  /// ("Character/UICharacter") and places it at the world origin. `cha` stays null when the
  /// template is missing.
  void SetCharacter(std::shared_ptr<UICharacterProxy>& cha);

 protected:
  void awake() override;
};
