/*
 * Maps between world space and screen pixels, both ways, from the component's transform and the
 * vertical field of view. Both mappings use the tangent of half that angle, widened sideways by
 * the aspect ratio, so they must change together to stay inverses. The main-camera lookup searches
 * the scene again on each call and caches nothing.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Trig.h"
#include "engine/platform/Screen.h"

namespace engine {

float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 local = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
  float depth = local.z;
  // Half the view's height at depth 1. At 60 degrees it is about 0.577, so a point 5.77 up at
  // depth 10 gives ndcY 1, the top edge.
  float h = Trig::Tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // Keeps the divisions finite for a point level with the camera; the returned z stays unclamped,
  // so its sign still tells front from behind.
  if (std::fabs(depth) < 1e-6f) depth = 1e-6f;
  float ndcX = local.x / (depth * h * aspect());
  float ndcY = local.y / (depth * h);
  return {(ndcX + 1) * 0.5f * static_cast<float>(Screen::width()), (ndcY + 1) * 0.5f * static_cast<float>(Screen::height()),
          local.z};
}

Vector3 Camera::ScreenToWorldPointOnPlane(Vector2 screen, float planeZ) const {
  float h = Trig::Tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float ndcX = screen.x / static_cast<float>(Screen::width()) * 2 - 1;
  float ndcY = screen.y / static_cast<float>(Screen::height()) * 2 - 1;
  Vector3 dir = transform().rotation() * Vector3{ndcX * h * aspect(), ndcY * h, 1};
  Vector3 origin = transform().position();
  // A ray almost parallel to the plane has no usable crossing, so the camera's own position comes
  // back.
  if (std::fabs(dir.z) < 1e-6f) return origin;
  float t = (planeZ - origin.z) / dir.z;
  return origin + dir * t;
}

Camera* Camera::main() {
  std::vector<Camera*> cams;
  Engine::Get().scene().findObjectsOfType(cams);
  for (Camera* c : cams) {
    if (c->isMain && c->enabled()) return c;
  }
  // The fallback ignores enabled(), so a disabled camera can be returned; null means the scene
  // yielded none.
  return cams.empty() ? nullptr : cams.front();
}

}  // namespace engine
