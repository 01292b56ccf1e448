#pragma once
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

/// The shark shown on menu screens: one pooled object with its animator, moved, shown and
/// hidden by the screens that borrow it.
class UICharacterProxy {
 public:
  engine::Weak<engine::GameObject> go;
  engine::Weak<engine::Animator> anim;

  /// Remembers `character`, places it at `position`, takes its animator and hides it.
  UICharacterProxy(engine::GameObject* character, engine::Vector3 position);

  void SetActive(bool isActive);
  void SetPos(engine::Vector3 position);
  /// From the start of the dance, whatever played before.
  void PlayAnim();
  void SadAnim();
};
