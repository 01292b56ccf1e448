#pragma once
#include "engine/core/Object.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Button;
}  // namespace engine

/// The skin picker; its home button leads back to the main screen.
class UISkin : public BaseWindowWrapper<UISkin> {
 public:
  engine::Weak<engine::Button> homeBtn;

  void InitCtrl() override;
  void HomeBtnOnclick();
};
