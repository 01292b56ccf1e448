#pragma once
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

/// A kinematic physics body: the object is moved and turned through it in physics steps. The
/// match needs no collision response (contacts are distance tests), so a move places the object
/// at once; the body keeps the last step's displacement for effects that read the speed.
class Rigidbody : public Component {
 public:
  [[nodiscard]] Vector3 position() const;
  [[nodiscard]] Quaternion rotation() const;
  void setRotation(Quaternion q);
  /// Moves the body to `p` as a physics move (not a teleport: the displacement is kept).
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q) { setRotation(q); }
  /// The displacement of the last MovePosition, world units.
  [[nodiscard]] Vector3 lastMove() const noexcept { return lastMove_; }

 private:
  Vector3 lastMove_;
};

}  // namespace engine
