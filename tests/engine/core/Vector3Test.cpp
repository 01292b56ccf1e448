/*
 * Checks Vector3::RotateTowards and Vector3::Angle on hand-picked vectors. Ordinary pairs of
 * directions go through one parameterized test, which measures the result's length, its turn from
 * the start and its place on the arc. Opposite pairs go through a second one that accepts a turn
 * through whichever plane, as long as its size and the length are right. Zero vectors and the
 * range of Angle have plain tests. Turns are measured with Vector3::Angle itself, so an error
 * there also shows up in the rotation tests.
 */
#include "engine/core/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Mathf;
using engine::Vector3;

// Angle answers in degrees while the step limit of RotateTowards is in radians, so the measured
// angle is converted before the two are compared.
float AngleRad(Vector3 a, Vector3 b) { return Vector3::Angle(a, b) * Mathf::Deg2Rad; }

struct RotateCase {
  const char* label;
  Vector3 current, target;
  float maxRadians, maxMagnitude;
  float expectedLength;
  float expectedTurn;  // radians between `current` and the result
};

class Vector3RotateTowards : public testing::TestWithParam<RotateCase> {};

TEST_P(Vector3RotateTowards, LimitsTheTurnAndTheChangeOfLength) {
  const RotateCase c = GetParam();
  const Vector3 r = Vector3::RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude);
  EXPECT_NEAR(r.magnitude(), c.expectedLength, 1e-4f);
  EXPECT_NEAR(AngleRad(c.current, r), c.expectedTurn, 1e-3f);
  // The result never turns past the target: it stays on the arc between the two directions.
  EXPECT_NEAR(AngleRad(c.current, r) + AngleRad(r, c.target), AngleRad(c.current, c.target), 2e-3f);
}

constexpr float kPi = Mathf::PI;

// In the second row the right angle is smaller than the step of pi, so the turn stops at pi / 2,
// while the length goes from 2 to 2.5, short of the target's 3. In the fourth row the target {1.8,
// 0, 2.4} has length 3, and the length 5 may drop by only 1, to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Vector3RotateTowards,
    testing::Values(
        RotateCase{"quarter turn in steps", {1, 0, 0}, {0, 1, 0}, kPi / 8, 0, 1, kPi / 8},
        RotateCase{"step larger than the angle", {2, 0, 0}, {0, 3, 0}, kPi, 0.5f, 2.5f, kPi / 2},
        RotateCase{"length grows at most maxMagnitude", {1, 0, 0}, {0, 0, 10}, 0.1f, 1, 2, 0.1f},
        RotateCase{"length shrinks at most maxMagnitude", {0, 0, 5}, {1.8f, 0, 2.4f}, 0.2f, 1, 4, 0.2f},
        RotateCase{"length reaches the target", {0, 4, 0}, {0, 0, 4.5f}, 0.3f, 2, 4.5f, 0.3f},
        RotateCase{"zero step keeps the vector", {1, 2, 3}, {-3, 1, 0}, 0, 0, std::sqrt(14.0f), 0},
        RotateCase{"oblique directions", {1, 2, 3}, {-2, 0.5f, 1}, 0.25f, 0, std::sqrt(14.0f), 0.25f}),
    [](const testing::TestParamInfo<RotateCase>& param) {
      std::string name = param.param.label;
      for (char& ch : name) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces of the label are replaced. The cast is needed because isalnum is undefined for
        // negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

struct OppositeCase {
  Vector3 current, target;
};

class Vector3RotateTowardsOpposite : public testing::TestWithParam<OppositeCase> {};

// Opposite (or all but opposite) directions have no plane of their own; the turn must still be
// a real turn of the asked size that keeps the length.
TEST_P(Vector3RotateTowardsOpposite, TurnsThroughSomePlaneByTheStep) {
  const OppositeCase c = GetParam();
  const float length = c.current.magnitude();
  // Each of these steps is smaller than pi, so the turn must equal the step and is not cut off at
  // the target.
  for (float step : {0.3f, kPi / 2, 2.5f}) {
    const Vector3 r = Vector3::RotateTowards(c.current, c.target, step, 0);
    EXPECT_NEAR(r.magnitude(), length, 1e-4f * length) << "step " << step;
    EXPECT_NEAR(AngleRad(c.current, r), step, 2e-3f) << "step " << step;
  }
  // A step of pi covers the whole way, also for the pairs that are a few millionths of a radian
  // short of opposite, so the result must point along the target.
  const Vector3 all = Vector3::RotateTowards(c.current, c.target, kPi, 0);
  EXPECT_NEAR(AngleRad(all, c.target), 0, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Vector3RotateTowardsOpposite,
                         testing::Values(OppositeCase{{1, 0, 0}, {-1, 0, 0}}, OppositeCase{{0, 2, 0}, {0, -2, 0}},
                                         OppositeCase{{0, 0, 1}, {0, 0, -3}}, OppositeCase{{1, 2, 3}, {-2, -4, -6}},
                                         OppositeCase{{1, 0, 0}, {-1, 3e-6f, 0}},
                                         OppositeCase{{0, 1, 0}, {2e-6f, -1, 0}}));

TEST(Vector3RotateTowardsEdge, ZeroLengthVectorsMoveInAStraightLine) {
  // A zero vector has no direction to turn from, so only the length limit acts: 2 of the 5 units
  // along z.
  const Vector3 fromZero = Vector3::RotateTowards(Vector3::zero(), {0, 0, 5}, 0.1f, 2);
  EXPECT_NEAR(fromZero.z, 2, 1e-5f);
  EXPECT_NEAR(fromZero.x, 0, 1e-6f);
  const Vector3 toZero = Vector3::RotateTowards({3, 0, 0}, Vector3::zero(), 0.1f, 1);
  EXPECT_NEAR(toZero.x, 2, 1e-5f);
}

TEST(Vector3Angle, IsInZeroTo180Degrees) {
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90, 1e-4f);
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180, 1e-3f);
  // The allowance is wider than for the right angle: near 0 degrees an arccosine turns a single
  // float step below 1 into about 0.02 degrees.
  EXPECT_NEAR(Vector3::Angle({1, 1, 0}, {2, 2, 0}), 0, 0.05f);
  // Without a direction there is no angle to compute; the result is exactly 0 and not NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), {1, 0, 0}), 0);
}

}  // namespace
