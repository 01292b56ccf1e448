#include "engine/render/VirtualCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trig.h"

namespace engine {

namespace {
uint64_t raiseCounter = 0;
// The rig's cameras, kept here so that picking the live one each frame allocates nothing.
std::vector<VirtualCamera*>& Registry() {
  static std::vector<VirtualCamera*> cams;
  return cams;
}
}  // namespace

void VirtualCamera::awake() { Registry().push_back(this); }

void VirtualCamera::onDestroy() { std::erase(Registry(), this); }

void VirtualCamera::RaiseToTop() { raisedAt_ = ++raiseCounter; }

Vector3 VirtualCamera::desiredPosition() const {
  const Transform* target = follow.get();
  Vector3 base = target ? target->position() : transform().position();
  return base + offset + Vector3{0, 0, -cameraDistance};
}

VirtualCamera* CameraRig::liveCamera() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : Registry()) {
    if (!c->isActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority || (c->priority == best->priority && c->raisedAt_ > best->raisedAt_)) {
      best = c;
    }
  }
  return best;
}

void CameraRig::lateUpdate() {
  VirtualCamera* live = liveCamera();
  if (!live) return;
  Transform& vcam = live->transform();
  Vector3 target = live->desiredPosition();
  // Exponential easing: independent of the frame rate; a new live camera starts where it is.
  Vector3 current = vcam.position();
  float dt = Time::unscaledDeltaTime();
  if (live->damping > 0 && last_.get() == live) {
    float k = 1 - Trig::Exp(-dt * 3.0f / live->damping);  // about 95 % of the way after `damping` s
    current = Vector3::LerpUnclamped(current, target, k);
  } else {
    current = target;
  }
  vcam.setPosition(current);
  if (const Transform* look = live->lookAt.get()) {
    Vector3 dir = look->position() + live->offset - current;
    if (dir.sqrMagnitude() > 1e-8f) vcam.setRotation(Quaternion::LookRotation(dir, Vector3::up()));
  }
  last_ = live;
  transform().setPosition(vcam.position());
  transform().setRotation(vcam.rotation());
}

}  // namespace engine
