#pragma once
#include "engine/core/Object.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Button;
}  // namespace engine

/// A loss screen with a fresh start and a continue, both back into the HUD.
class UILose : public BaseWindowWrapper<UILose> {
 public:
  engine::Weak<engine::Button> _replayBtn, _continueBtn;

  void InitCtrl() override;
  /// A new match: the arena is cleared and set up again.
  void ReplayBtn();
  /// The same match goes on where it stopped.
  void ContinueBtn();
};
