#include "engine/core/Vector3.h"

namespace engine {

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  const float curSq = current.sqrMagnitude(), tgtSq = target.sqrMagnitude();
  if (curSq < 1e-12f || tgtSq < 1e-12f) return MoveTowards(current, target, maxMagnitudeDelta);

  // Callers turn the same vector a little every frame (a fish its velocity), so the chain from
  // the target to the result is kept short: the current length and its reciprocal do not depend
  // on the target, and the angle test compares the dot product with the step's cosine times
  // both lengths instead of dividing the directions out.
  const float curMag = std::sqrt(curSq), tgtMag = std::sqrt(tgtSq);
  const float invCur = 1 / curMag;
  const float lengths = curMag * tgtMag;
  const float dot = Mathf::Clamp(Dot(current, target), -lengths, lengths);
  float stepCos, stepSin;
  bool reached;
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
    // For steps in [0, pi], within reach is a comparison of cosines: no arc cosine.
    reached = dot >= stepCos * lengths;
  } else {
    reached = std::acos(dot / lengths) <= maxRadiansDelta;
    stepCos = std::cos(maxRadiansDelta);
    stepSin = std::sin(maxRadiansDelta);
  }
  if (reached) {
    // When the target's length is within the delta, the target is the answer as it stands.
    if (std::fabs(tgtMag - curMag) <= maxMagnitudeDelta) return target;
    return target * (Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta) / tgtMag);
  }
  const float mag = Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta);

  if (current.z == 0 && target.z == 0) {
    // In the x-y plane the way to turn is the perpendicular on the target's side: no square root.
    const float side = current.x * target.y - current.y * target.x >= 0 ? 1.0f : -1.0f;
    const Vector3 ortho{-current.y * side, current.x * side, 0};
    return (current * stepCos + ortho * stepSin) * (mag * invCur);
  }
  // Unit vector perpendicular to the current direction in the plane towards the target.
  // Near-opposite directions leave a tiny, noisy remainder (normalized() would even zero it and
  // collapse the result), so below about 0.06 degrees from opposite any plane is as good.
  const Vector3 curDir = current * invCur, tgtDir = target * (1 / tgtMag);
  Vector3 ortho = tgtDir - curDir * (dot / lengths);
  if (ortho.sqrMagnitude() < 1e-6f) {
    ortho = Cross(curDir, std::fabs(curDir.y) < 0.99f ? up() : right());
  }
  ortho = ortho / ortho.magnitude();
  return (curDir * stepCos + ortho * stepSin) * mag;
}

}  // namespace engine
