#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

class NameAIUIProxy;

/// The HUD's layer of AI shark markers, drawn under every panel and button of the HUD. After
/// the markers have moved it sets their names upright beside their arrows and moves apart the
/// names that would cover each other, so that each name stays readable when several sharks lie
/// in one direction.
class MarkerLayer : public engine::Component {
 public:
  /// Canvas units kept free between two names.
  float nameGap = 4;

  /// Places the names of the visible markers; runs after every frame's movement.
  void ArrangeNames();

 protected:
  void awake() override;
  void lateUpdate() override { ArrangeNames(); }

 private:
  struct Placed {
    NameAIUIProxy* marker;
    engine::Vector2 center;  // world (screen) coordinates
    engine::Vector2 half;    // half the name's size
  };
  std::vector<Placed> placed_;
};
