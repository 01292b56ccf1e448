#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

class SharkProxy;
namespace engine {
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

/// The HUD marker of an AI shark: sits at the edge of a small ellipse around the screen's
/// centre on the side where that shark is, with its name in its colour.
class NameAIUIProxy : public engine::Component, public engine::DrawPreparer {
 public:
  engine::Weak<SharkProxy> sharkProxy;
  engine::Weak<engine::RectTransform> rectTrf;
  engine::Weak<engine::Image> img;
  engine::Weak<engine::Text> nameTxt;
  float sizeX = 5;
  float sizeY = 10;

  /// Leaves the engine's draw preparers (a marker made but never shown has had no onDestroy).
  ~NameAIUIProxy() override;

  /// Also adds the marker to the engine's draw preparers, at the match's set-up.
  void Init(engine::Color color, const std::string& name);
  /// Turns and places the marker towards `target` as the player's shark sees it now.
  void OnUpdate(const engine::Transform& target);
  /// Notes where `target` and the player's shark are now, and turns and places the marker so
  /// only when a picture needs it (before the next frame is drawn, or when its layer arranges
  /// the names): the same turn and place as OnUpdate, without the trigonometry in every
  /// physics step of a run that draws few frames or none.
  void Aim(const engine::Transform& target);
  /// Turns and places the marker for the last Aim, if it has not been yet.
  void ApplyAim();
  void prepareDraw() override { ApplyAim(); }
  /// Where the name sits on the unturned marker (its position in the template).
  [[nodiscard]] engine::Vector2 NameHome() const noexcept { return nameHome_; }

 protected:
  void awake() override;

 private:
  engine::Vector2 nameHome_;
  // The direction of the last Aim, and of the last one with a direction to turn to (a shark
  // right on the player's keeps the marker's turn), not yet applied while they are pending.
  engine::Vector3 placeDir_, turnDir_;
  bool placePending_ = false, turnPending_ = false;
  bool preparing_ = false;  // added to the engine's draw preparers
};
