#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Canvas;
class Image;
class Text;
class Transform;
}  // namespace engine

/// The player shark's floating label: its level and an experience bar.
class NameUIProxy : public engine::Component {
 public:
  engine::Weak<engine::Canvas> _canvas;
  engine::Weak<engine::Text> _levelTxt;
  engine::Weak<engine::Image> _expFillImg;

  [[nodiscard]] engine::Canvas* _Canvas() const noexcept { return _canvas.get(); }

  void OnUpdate(const engine::Transform& target);
  void SetLevel(int level);
  void SetExp(float percent);

 protected:
  void awake() override;
};
