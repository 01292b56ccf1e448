#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

class SharkProxy;
namespace engine {
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

/// The HUD marker of an AI shark: sits at the edge of a small ellipse around the screen's
/// centre on the side where that shark is, with its name in its colour.
class NameAIUIProxy : public engine::Component {
 public:
  engine::Weak<SharkProxy> sharkProxy;
  engine::Weak<engine::RectTransform> rectTrf;
  engine::Weak<engine::Image> img;
  engine::Weak<engine::Text> nameTxt;
  float sizeX = 5;
  float sizeY = 10;

  void Init(engine::Color color, const std::string& name);
  void OnUpdate(const engine::Transform& target);
  /// Where the name sits on the unturned marker (its position in the template).
  [[nodiscard]] engine::Vector2 NameHome() const noexcept { return nameHome_; }

 protected:
  void awake() override;

 private:
  engine::Vector2 nameHome_;
};
