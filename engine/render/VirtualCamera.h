#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"

namespace engine {

/// A camera position the rig can make live: it follows a target at a framing distance (straight
/// back along -z, plus an offset), looks at a target, and eases towards where it should be.
/// Among enabled virtual cameras the one with the highest priority is live; on a tie the one
/// raised most recently wins.
class VirtualCamera : public Component {
 public:
  Weak<Transform> follow;
  Weak<Transform> lookAt;
  int priority = 10;
  /// Distance from the follow target along -z, world units.
  float cameraDistance = 20;
  /// Extra offset from the followed point (world units), e.g. to look slightly ahead.
  Vector3 offset;
  /// Seconds to cover most of the way to the target position (0: no lag).
  float damping = 0.5f;

  /// Makes this camera live by putting it on top of its priority group.
  void RaiseToTop();
  /// Where the camera wants to be now.
  [[nodiscard]] Vector3 desiredPosition() const;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  friend class CameraRig;
  uint64_t raisedAt_ = 0;
};

/// On the rendering camera: moves it to the live virtual camera every late update.
class CameraRig : public Component {
 public:
  [[nodiscard]] VirtualCamera* liveCamera() const;

 protected:
  void lateUpdate() override;

 private:
  Weak<VirtualCamera> last_;
};

}  // namespace engine
