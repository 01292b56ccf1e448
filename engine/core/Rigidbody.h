#pragma once
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

/// A kinematic physics body: the object is moved and turned through it in physics steps. The
/// match needs no collision response (contacts are distance tests), so a move places the object
/// at once.
class Rigidbody : public Component {
 public:
  [[nodiscard]] Vector3 position() const;
  [[nodiscard]] Quaternion rotation() const;
  void setRotation(Quaternion q);
  /// Moves the body to `p` as a physics move.
  void MovePosition(Vector3 p);
};

}  // namespace engine
