#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

/// A perspective camera. The match camera sits at negative z and looks along +z at the play
/// plane z = 0. Screen points are in pixels with the origin at the bottom left.
class Camera : public Component {
 public:
  /// Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// Width over height; 0 follows the screen.
  float aspectOverride = 0;

  [[nodiscard]] float aspect() const;
  /// Where a world point appears on the screen; z is its distance in front of the camera.
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The world point on the plane z = planeZ under a screen point.
  [[nodiscard]] Vector3 ScreenToWorldPointOnPlane(Vector2 screen, float planeZ = 0) const;

  /// The first enabled camera tagged as the main one, else the first camera.
  static Camera* main();
  bool isMain = false;
};

}  // namespace engine
