/*
 * Turns requests made by index into changes on virtual cameras, and measures the view from the
 * main camera. InitCamera, ActiveCamera and SetDistance look the index up through VirtualCameraAt,
 * so a bad one logs an error and changes nothing. CameraSize reads only the main camera.
 */
#include "game/world/CameraCtrl.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/Trig.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
}

engine::VirtualCamera* CameraCtrl::VirtualCameraAt(int id, const char* operation) const {
  // The range test must come first, as it guards the indexing; an expired reference also gives
  // null.
  engine::VirtualCamera* cam = id >= 0 && id < static_cast<int>(vCams.size()) ? vCams[static_cast<size_t>(id)].get() : nullptr;
  if (!cam) {
    engine::Log::Error(std::string("CameraCtrl.") + operation + ": no virtual camera " + std::to_string(id) + " (" +
                       std::to_string(vCams.size()) + " set)");
  }
  return cam;
}

void CameraCtrl::InitCamera(engine::Transform* follow, engine::Transform* lookat, int id) {
  if (engine::VirtualCamera* cam = VirtualCameraAt(id, "InitCamera")) {
    cam->follow = follow;
    cam->lookAt = lookat;
  }
}

void CameraCtrl::ActiveCamera(int id) {
  if (engine::VirtualCamera* cam = VirtualCameraAt(id, "ActiveCamera")) cam->RaiseToTop();
}

void CameraCtrl::SetDistance(int id, float value) {
  if (engine::VirtualCamera* cam = VirtualCameraAt(id, "SetDistance")) cam->cameraDistance = value;
}

engine::Vector2 CameraCtrl::CameraSize() const {
  const engine::Camera* cam = _main.get();
  if (!cam) {
    if (!reportedNoMain_) engine::Log::Error("CameraCtrl has no main camera: the view counts as empty");
    reportedNoMain_ = true;
    return {};
  }
  // Half-height is distance times the tangent of half the view angle: z = -10 and 60 degrees give
  // about 5.77, and aspect 2 makes the half-width 11.55.
  const float h = std::fabs(cam->transform().localPosition().z) * engine::Trig::Tan(cam->fieldOfView * kDegToRad / 2);
  return {h * cam->aspect(), h};
}
