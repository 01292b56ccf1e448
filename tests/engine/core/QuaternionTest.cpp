/*
 * Holds the quaternion operations to a left-handed frame: building from Euler angles and reading
 * them back, LookRotation, Lerp, Slerp and RotateTowards. Most tests turn the three axes by the
 * actual and the expected rotation and compare the results, so a quaternion and its negation count
 * as equal. Exact comparison is kept for the places where the very bits or the identity itself are
 * demanded. The tests share no state, and the parameterised ones draw their inputs from the value
 * list that follows each of them.
 */
#include "engine/core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

#include "engine/core/Mathf.h"
#include "engine/core/Trig.h"

namespace engine {
// Readable failure messages.
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
// Both printers sit in namespace engine so that argument-dependent lookup finds them from inside
// gtest's templates; EXPECT_EQ on two quaternions prints components through this one.
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace engine

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kTol = 1e-4f;

// The tolerance holds for each component, not for the distance between the two points.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol) << "actual " << actual << " expected " << expected;
  EXPECT_NEAR(actual.y, expected.y, tol) << "actual " << actual << " expected " << expected;
  EXPECT_NEAR(actual.z, expected.z, tol) << "actual " << actual << " expected " << expected;
}

// Two quaternions are the same rotation when they move every axis the same way.
void ExpectSameRotation(Quaternion actual, Quaternion expected, float tol = kTol) {
  // The components of q enter the product in pairs, so q and -q move an axis alike; comparing the
  // four components would reject a correct result of the other sign.
  for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
    ExpectNear(actual * axis, expected * axis, tol);
  }
}

float Norm(Quaternion q) { return std::sqrt(Quaternion::Dot(q, q)); }

// The same rotation with the other sign: its dot product with any quaternion changes sign, which
// is what the shorter-arc tests need.
Quaternion Negated(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }

// ---- Euler angles

TEST(QuaternionEuler, SingleAxisTurnsFollowTheLeftHandedFrame) {
  // +x pitches up towards forward, +y yaws forward towards right, +z rolls right towards up.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::up(), Vector3::forward());
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
}

TEST(QuaternionEuler, TurnsWithZeroAnglesGiveTheBitsOfTheWholeFormula) {
  // The formula with every sine and cosine taken, as a turn about several axes takes them: a
  // turn with some angles +0 must give the same bits (signs of zero included), and -0 is an
  // angle like any other.
  const auto whole = [](float x, float y, float z) {
    // Quaternions hold half angles: 90 degrees gives about 0.785 radians, with sine and cosine
    // both near 0.7071. The order of the multiplications matters too, since another order may
    // round to other bits.
    const float d = engine::Mathf::Deg2Rad, hx = x * d * 0.5f, hy = y * d * 0.5f, hz = z * d * 0.5f;
    using engine::Trig;
    return Quaternion{0, Trig::Sin(hy), 0, Trig::Cos(hy)} * Quaternion{Trig::Sin(hx), 0, 0, Trig::Cos(hx)} *
           Quaternion{0, 0, Trig::Sin(hz), Trig::Cos(hz)};
  };
  const float angles[] = {0.0f, -0.0f, 37.5f, -120.0f, 180.0f, 359.9f};
  for (float x : angles) {
    for (float y : angles) {
      for (float z : angles) {
        const Quaternion got = Quaternion::Euler(x, y, z), want = whole(x, y, z);
        // memcmp and not ==, because 0.0f == -0.0f is true and a lost sign of zero would pass.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << x << " " << y << " " << z;
      }
    }
  }
}

struct EulerCase {
  Vector3 degrees;
};

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, AppliesZThenXThenYAndReadsBackTheSameAngles) {
  const Vector3 deg = GetParam().degrees;
  const Quaternion q = Quaternion::Euler(deg);
  EXPECT_NEAR(Norm(q), 1.0f, 1e-5f);

  // Order: roll about z first, then pitch about x, then yaw about y.
  const Quaternion composed = Quaternion::Euler(0, deg.y, 0) * Quaternion::Euler(deg.x, 0, 0) *
                              Quaternion::Euler(0, 0, deg.z);
  ExpectSameRotation(q, composed);
  // Vectors off the axes, turned one step at a time, tie the product of quaternions to the order
  // in which the turns act on a point.
  for (Vector3 v : {Vector3{1, 2, 3}, Vector3{-0.5f, 0.25f, 4}}) {
    Vector3 stepwise = Quaternion::Euler(0, deg.y, 0) * (Quaternion::Euler(deg.x, 0, 0) * (Quaternion::Euler(0, 0, deg.z) * v));
    ExpectNear(q * v, stepwise);
  }

  const Vector3 back = q.eulerAngles();
  ExpectNear(back, deg, 2e-3f);
}

// Pitches stay within 90 degrees of 0 (300 is -60). A pitch of 120 is the same rotation as a pitch
// of 60 with yaw and roll each turned by 180, so such angles need not read back as they were
// given.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{10, 20, 30}}, EulerCase{{45, 0, 0}},
                                         EulerCase{{0, 90, 0}}, EulerCase{{0, 0, 270}}, EulerCase{{300, 200, 100}},
                                         EulerCase{{80, 350, 5}}, EulerCase{{285, 15, 179}},
                                         EulerCase{{30, 180, 90}}, EulerCase{{359, 359, 359}}));

struct EulerRangeCase {
  Vector3 input;
};

class EulerRange : public testing::TestWithParam<EulerRangeCase> {};

TEST_P(EulerRange, ReadsBackAnglesInZeroTo360ForTheSameRotation) {
  const Quaternion q = Quaternion::Euler(GetParam().input);
  const Vector3 e = q.eulerAngles();
  for (float a : {e.x, e.y, e.z}) {
    EXPECT_GE(a, 0.0f) << e;
    // The upper bound is open: a full turn has to read as 0. The input -1e-4 comes close to it, at
    // about 359.9999.
    EXPECT_LT(a, 360.0f) << e;
  }
  // Rotations are compared, not angles: at a pitch of 90 yaw and roll turn about the same axis, so
  // many pairs of them describe one rotation.
  ExpectSameRotation(Quaternion::Euler(e), q);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EulerRange,
                         testing::Values(EulerRangeCase{{-30, -45, -10}}, EulerRangeCase{{120, 0, 0}},
                                         EulerRangeCase{{720, -360, 450}}, EulerRangeCase{{-1e-4f, 0, 0}},
                                         EulerRangeCase{{90, 30, 40}},     // gimbal lock, pitch up
                                         EulerRangeCase{{-90, 30, 40}},    // gimbal lock, pitch down
                                         EulerRangeCase{{200, 100, -170}}));

TEST(QuaternionEuler, NegativeAnglesWrapIntoRange) {
  ExpectNear(Quaternion::Euler(-30, -45, -10).eulerAngles(), {330, 315, 350}, 2e-3f);
}

// ---- LookRotation

struct LookCase {
  // Need not have length 1; the test normalises it before comparing.
  Vector3 forward;
  // Must not be parallel to forward, or nothing perpendicular is left to normalise for the
  // expected up.
  Vector3 up;
};

class LookRotation : public testing::TestWithParam<LookCase> {};

TEST_P(LookRotation, MapsForwardToTheDirectionAndKeepsUpOnTheUpSide) {
  const LookCase c = GetParam();
  const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
  EXPECT_NEAR(Norm(q), 1.0f, 1e-5f);
  const Vector3 dir = c.forward.normalized();
  ExpectNear(q * Vector3::forward(), dir);

  // The rotated up is the part of `up` perpendicular to forward, normalised.
  Vector3 expectedUp = (c.up - dir * Vector3::Dot(c.up, dir)).normalized();
  // For forward {1, 1, 0} and up {0, 1, 0}, dir is about {0.707, 0.707, 0}; taking its share out
  // of up leaves {-0.5, 0.5, 0}, which normalises to {-0.707, 0.707, 0}.
  ExpectNear(q * Vector3::up(), expectedUp);
  // A rotation, not a reflection: right = up x forward in the left-handed frame.
  ExpectNear(q * Vector3::right(), Vector3::Cross(expectedUp, dir));
}

INSTANTIATE_TEST_SUITE_P(Directions, LookRotation,
                         testing::Values(LookCase{{0, 0, 1}, {0, 1, 0}}, LookCase{{1, 0, 0}, {0, 1, 0}},
                                         LookCase{{0, 0, -1}, {0, 1, 0}}, LookCase{{-1, 0, 0}, {0, 1, 0}},
                                         LookCase{{1, 1, 0}, {0, 1, 0}}, LookCase{{3, -2, 1}, {0, 1, 0}},
                                         LookCase{{0, 0, 5}, {1, 0, 0}}, LookCase{{1, 0, 0}, {0, 0, 1}},
                                         LookCase{{0, -1, 0.01f}, {0, 1, 0}}, LookCase{{2, 0, 2}, {0, -1, 0}},
                                         // in the play plane with the world's up (the creatures' case)
                                         LookCase{{-2, -3, 0}, {0, 1, 0}}, LookCase{{0.3f, -5, 0}, {0, 1, 0}},
                                         LookCase{{-1, 4, 0}, {0, 1, 0}}, LookCase{{-0.001f, 1, 0}, {0, 1, 0}}));

TEST(LookRotationEdge, ForwardAlongUpStillPointsForward) {
  for (Vector3 f : {Vector3::up(), Vector3::down()}) {
    // With up along forward the roll is open, so only the forward axis is checked.
    ExpectNear(Quaternion::LookRotation(f, Vector3::up()) * Vector3::forward(), f);
  }
}

TEST(LookRotationEdge, ZeroForwardGivesIdentity) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
  // A length of 1e-7 counts as zero; normalising it instead would turn the result to the right.
  EXPECT_EQ(Quaternion::LookRotation(Vector3{1e-7f, 0, 0}), Quaternion::identity());
}

// ---- Interpolation

TEST(QuaternionLerp, TakesTheShorterArc) {
  // 10 and 350 degrees of yaw are 20 degrees apart through 0; their quaternions have a negative dot.
  const Quaternion a = Quaternion::Euler(0, 10, 0);
  const Quaternion b = Quaternion::Euler(0, 350, 0);
  // Guards the premise: the half angles are 5 and 175 degrees, so the dot product is cos 170,
  // about -0.985. Were it positive, the test would not reach the shorter-arc choice.
  ASSERT_LT(Quaternion::Dot(a, b), 0.0f);
  const Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
  EXPECT_NEAR(Norm(mid), 1.0f, 1e-5f);
  ExpectSameRotation(mid, Quaternion::identity());
  EXPECT_NEAR(Quaternion::Angle(mid, a), 10.0f, 0.05f);
}

TEST(QuaternionLerp, TreatsANegatedQuaternionAsTheSameRotation) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  // Blending without a sign flip would give {0, -0.354, 0, 0.146}, a yaw of -135 degrees instead
  // of 45.
  const Quaternion viaNegated = Quaternion::Lerp(a, Negated(b), 0.5f);
  ExpectSameRotation(viaNegated, Quaternion::Euler(0, 45, 0));
  ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
}

TEST(QuaternionLerp, IsNormalisedAndClampsT) {
  const Quaternion a = Quaternion::Euler(10, 20, 30);
  const Quaternion b = Quaternion::Euler(100, 200, 300);
  for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f}) {
    // A plain blend of unit quaternions falls short of length 1: halfway between yaws of 0 and 90
    // it is about 0.924 long, so the result has to be normalised.
    EXPECT_NEAR(Norm(Quaternion::Lerp(a, b, t)), 1.0f, 1e-5f) << "t " << t;
  }
  ExpectSameRotation(Quaternion::Lerp(a, b, -2.0f), a);
  ExpectSameRotation(Quaternion::Lerp(a, b, 3.0f), b);
}

TEST(QuaternionSlerp, AlsoTakesTheShorterArc) {
  const Quaternion mid = Quaternion::Slerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f);
  ExpectSameRotation(mid, Quaternion::identity());
  // A quarter of the way tells Slerp from a normalised Lerp, which agree at the midpoint: Lerp
  // would give about 19.4 degrees here, outside the tolerance.
  const Quaternion quarter = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 80, 0), 0.25f);
  EXPECT_NEAR(Quaternion::Angle(quarter, Quaternion::identity()), 20.0f, 0.05f);
}

// ---- RotateTowards

struct TurnCase {
  Quaternion from, to;
  float maxDegrees;
  // The smaller of maxDegrees and the angle between the two rotations.
  float expectedTurned;  // degrees from `from` afterwards
};

class QuaternionRotateTowards : public testing::TestWithParam<TurnCase> {};

TEST_P(QuaternionRotateTowards, TurnsByAtMostTheStepAlongTheShortestArc) {
  const TurnCase c = GetParam();
  const Quaternion r = Quaternion::RotateTowards(c.from, c.to, c.maxDegrees);
  EXPECT_NEAR(Norm(r), 1.0f, 1e-5f);
  const float total = Quaternion::Angle(c.from, c.to);
  EXPECT_NEAR(Quaternion::Angle(c.from, r), c.expectedTurned, 0.05f);
  // Together with the check above this puts r on the shortest arc: a turn of 30 out of 90 must
  // leave 60. A turn of the right size about another axis would leave more.
  EXPECT_NEAR(Quaternion::Angle(r, c.to), total - c.expectedTurned, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QuaternionRotateTowards,
    testing::Values(TurnCase{Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30, 30},
                    TurnCase{Quaternion::identity(), Quaternion::Euler(0, 90, 0), 120, 90},  // overshoot stops
                    TurnCase{Quaternion::identity(), Negated(Quaternion::Euler(0, 90, 0)), 30, 30},
                    TurnCase{Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 5, 5},
                    TurnCase{Quaternion::Euler(20, 30, 40), Quaternion::Euler(-50, 60, 10), 15, 15},
                    TurnCase{Quaternion::Euler(0, 0, 0), Quaternion::Euler(0, 0, 0), 10, 0}));

TEST(QuaternionRotateTowardsEdge, ReachesTheTargetExactlyWhenTheStepIsEnough) {
  const Quaternion to = Quaternion::Euler(0, 170, 0);
  // The step of 180 exceeds the 170 to go, so the turn must stop at the target and not pass it.
  ExpectSameRotation(Quaternion::RotateTowards(Quaternion::identity(), to, 180), to);
}

}  // namespace
