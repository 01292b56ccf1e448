#pragma once
#include "engine/core/Component.h"
#include "engine/tasks/Routine.h"

/// On effect templates: returns the object to the pool `time` seconds after each activation.
class EfxAutoHide : public engine::Component {
 public:
  float time = 1;
  /// A wait of `time` seconds, made at creation.
  engine::WaitSeconds wait{0};

 protected:
  void awake() override;
  void onEnable() override;

 private:
  engine::Routine HideLater();
};
