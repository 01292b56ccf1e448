#pragma once
#include <vector>

#include "engine/core/Component.h"

class BoidsManager;

/// A group of schools that the level activates by its distance to the player's shark.
class BoidsChunk : public engine::Component {
 public:
  /// The chunk's schools (its object and active descendants, hierarchy order), from Init.
  std::vector<BoidsManager*> _BoidsManagers;
  /// Within 90 units of the player's shark this frame (set by the level; informational).
  bool _IsActive = false;

  void Init();
};
