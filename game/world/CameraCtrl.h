#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "game/shell/SingletonComponent.h"

namespace engine {
class Camera;
class Transform;
class VirtualCamera;
}  // namespace engine

/// The game's front to the camera rig: points a virtual camera at the player's shark, pulls it
/// back as the shark grows, and tells the fish spawner how much of the play plane is in view.
class CameraCtrl : public SingletonComponent<CameraCtrl> {
 public:
  std::vector<engine::Weak<engine::VirtualCamera>> vCams;
  engine::Weak<engine::Camera> _main;

  [[nodiscard]] engine::Camera* _Main() const noexcept { return _main.get(); }

  void InitCamera(engine::Transform* follow, engine::Transform* lookat, int id);
  void ActiveCamera(int id);
  void SetDistance(int id, float value);
  /// Half-width and half-height of the visible part of the play plane z = 0.
  [[nodiscard]] engine::Vector2 CameraSize() const;

 private:
  /// Virtual camera `id`, or null after logging that `operation` has none to work on.
  [[nodiscard]] engine::VirtualCamera* VirtualCameraAt(int id, const char* operation) const;

  mutable bool reportedNoMain_ = false;  // the missing camera is reported once, not every spawn
};
