#pragma once
#include "game/world/fish/BoidsManager.h"

/// A tight swarm of poison fish hovering around a wandering point. Its fish cannot be eaten; a
/// shark that touches one is poisoned.
class PoisionBoidsManager : public BoidsManager {
 public:
  void Spawn() override;
  void ControlBoids() override;
  void EatStill() override {}
};
