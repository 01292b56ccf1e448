#pragma once
#include "engine/core/Component.h"

/// A fish's experience value: what a shark gains by eating it.
class BoidStatitics : public engine::Component {
 public:
  int _exp = 1;

  [[nodiscard]] int _EXP() const noexcept { return _exp; }
  void Set_EXP(int exp) noexcept { _exp = exp; }
};
