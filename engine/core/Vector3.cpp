#include "engine/core/Vector3.h"

namespace engine {

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float curMag = current.magnitude(), tgtMag = target.magnitude();
  if (curMag < 1e-6f || tgtMag < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);

  Vector3 curDir = current * (1 / curMag), tgtDir = target * (1 / tgtMag);
  float mag = Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta);
  float d = Mathf::Clamp(Dot(curDir, tgtDir), -1.0f, 1.0f);
  // Within reach when the angle between them is at most the step: for steps in [0, pi] that is
  // a comparison of cosines, which spares the arc cosine on every call (fish turn every frame).
  float stepCos, stepSin;
  if (maxRadiansDelta >= 0 && maxRadiansDelta <= 3.14159265f) {
    // Callers turn by one step over and over (a school's fish share theirs): keep the last.
    thread_local float lastStep = 0, lastCos = 1, lastSin = 0;
    if (maxRadiansDelta != lastStep) {
      lastStep = maxRadiansDelta;
      lastCos = std::cos(maxRadiansDelta);
      lastSin = std::sin(maxRadiansDelta);
    }
    stepCos = lastCos;
    stepSin = lastSin;
    if (d >= stepCos) return tgtDir * mag;
  } else {
    if (std::acos(d) <= maxRadiansDelta) return tgtDir * mag;
    stepCos = std::cos(maxRadiansDelta);
    stepSin = std::sin(maxRadiansDelta);
  }

  if (current.z == 0 && target.z == 0) {
    // In the x-y plane the way to turn is the perpendicular on the target's side: no square root.
    const float side = curDir.x * tgtDir.y - curDir.y * tgtDir.x >= 0 ? 1.0f : -1.0f;
    const Vector3 ortho{-curDir.y * side, curDir.x * side, 0};
    return (curDir * stepCos + ortho * stepSin) * mag;
  }
  // Unit vector perpendicular to curDir in the plane towards tgtDir.
  // Near-opposite directions leave a tiny, noisy remainder (normalized() would even zero it and
  // collapse the result), so below about 0.06 degrees from opposite any plane is as good.
  Vector3 ortho = tgtDir - curDir * d;
  if (ortho.sqrMagnitude() < 1e-6f) {
    ortho = Cross(curDir, std::fabs(curDir.y) < 0.99f ? up() : right());
  }
  ortho = ortho / ortho.magnitude();
  return (curDir * stepCos + ortho * stepSin) * mag;
}

}  // namespace engine
