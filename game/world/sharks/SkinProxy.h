#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class Animator;
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

/// The visible body of an AI shark: one of three models, painted with the shark's texture and
/// wearing one of seven accessories.
class SkinProxy : public engine::Component {
 public:
  static constexpr const char* fashionPath = "Gameplay/Fashion";
  static constexpr int numberFashion = 7;
  static constexpr const char* colorKey = "_Color";

  engine::Weak<engine::MeshRenderer> _renderer;
  engine::Weak<engine::Animator> _animator;
  engine::Weak<engine::Transform> _fashionPos;
  engine::Weak<engine::GameObject> _fashion;

  [[nodiscard]] engine::Animator* _Anim() const noexcept { return _animator.get(); }
  [[nodiscard]] engine::MeshRenderer* _Renderer() const noexcept { return _renderer.get(); }

  void Init(const std::shared_ptr<const engine::Texture>& texture);
  void Revive(const std::shared_ptr<const engine::Texture>& texture);
  void Poison();
  void ResetResouces();
};
