#pragma once
#include <memory>

#include "engine/core/Object.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Transform;
}  // namespace engine

class UICharacterProxy;

/// A waiting screen with the menu shark dancing. The opener hands it the shared character
/// (UIRootTwoD::SetCharacter) before opening it.
class UIWaiting : public BaseWindowWrapper<UIWaiting> {
 public:
  engine::Weak<engine::Transform> playerPos;
  float playerPosZ = -200;
  std::shared_ptr<UICharacterProxy> character;

  void InitCtrl() override;
  void OnOpen() override;
  void OnClose() override;
};
