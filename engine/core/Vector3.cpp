#include "engine/core/Vector3.h"

#include "engine/core/Trig.h"

namespace engine {

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float stepCos, stepSin;
  const bool stepInHalfTurn = maxRadiansDelta >= 0 && maxRadiansDelta <= 3.14159265f;
  if (stepInHalfTurn) {
    // Callers turn by one step over and over (a school's fish share theirs): keep the last.
    thread_local float lastStep = 0, lastCos = 1, lastSin = 0;
    if (maxRadiansDelta != lastStep) {
      lastStep = maxRadiansDelta;
      Trig::SinCos(maxRadiansDelta, lastSin, lastCos);
    }
    stepCos = lastCos;
    stepSin = lastSin;
    if (current.z == 0 && target.z == 0) {
      return Vector3(Vector2::RotateTowards(current.xy(), target.xy(), stepCos, stepSin, maxMagnitudeDelta));
    }
  } else {
    Trig::SinCos(maxRadiansDelta, stepSin, stepCos);
  }

  const float curSq = current.sqrMagnitude(), tgtSq = target.sqrMagnitude();
  if (curSq < 1e-12f || tgtSq < 1e-12f) return MoveTowards(current, target, maxMagnitudeDelta);
  const float curMag = std::sqrt(curSq), tgtMag = std::sqrt(tgtSq);
  const float lengths = curMag * tgtMag;
  const float dot = Mathf::Clamp(Dot(current, target), -lengths, lengths);
  // For steps in [0, pi], within reach is a comparison of cosines: no arc cosine.
  const bool reached = stepInHalfTurn ? dot >= stepCos * lengths : Trig::Acos(dot / lengths) <= maxRadiansDelta;
  if (reached) {
    // When the target's length is within the delta, the target is the answer as it stands.
    if (std::fabs(tgtMag - curMag) <= maxMagnitudeDelta) return target;
    return target * (Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta) / tgtMag);
  }
  const float mag = Mathf::MoveTowards(curMag, tgtMag, maxMagnitudeDelta);
  // Unit vector perpendicular to the current direction in the plane towards the target.
  // Near-opposite directions leave a tiny, noisy remainder (normalized() would even zero it and
  // collapse the result), so below about 0.06 degrees from opposite any plane is as good.
  const Vector3 curDir = current * (1 / curMag), tgtDir = target * (1 / tgtMag);
  Vector3 ortho = tgtDir - curDir * (dot / lengths);
  if (ortho.sqrMagnitude() < 1e-6f) {
    ortho = Cross(curDir, std::fabs(curDir.y) < 0.99f ? up() : right());
  }
  ortho = ortho / ortho.magnitude();
  return (curDir * stepCos + ortho * stepSin) * mag;
}

}  // namespace engine
