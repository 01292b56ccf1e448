#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "support/TestHost.h"

namespace {

using engine::Random;

constexpr int kDraws = 100000;

struct IntRangeCase {
  int lo, hi;  // [lo, hi)
};

class RandomIntRange : public testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRange, ExcludesTheUpperBoundAndReachesEveryOtherValue) {
  const IntRangeCase c = GetParam();
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < kDraws; ++i) {
    const int v = Random::Range(c.lo, c.hi);
    ASSERT_GE(v, c.lo);
    ASSERT_LT(v, c.hi);
    seen.insert(v);
  }
  // The asserts above keep values inside [lo, hi), so hi - lo distinct ones means none was missed.
  // For {-5, 6} that is 11 values.
  EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo);
  EXPECT_EQ(*seen.rbegin(), c.hi - 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         testing::Values(IntRangeCase{0, 2}, IntRangeCase{0, 4}, IntRangeCase{-3, -1},
                                         IntRangeCase{-5, 6}, IntRangeCase{100, 101}));

TEST(RandomIntRangeEdge, EmptyRangeGivesTheLowerBound) {
  Random::InitState(3);
  EXPECT_EQ(Random::Range(5, 5), 5);
  // Reversed bounds count as empty too: the first argument comes back, not the smaller one. The
  // float overload differs, and draws between reversed bounds.
  EXPECT_EQ(Random::Range(9, 2), 9);
}

TEST(RandomIntRangeEdge, FullIntRangeStaysInRange) {
  Random::InitState(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The span is 2^32 - 1, which does not fit in an int, so a mapping that computed hi - lo in
    // int would overflow.
    const int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomIntRangeEdge, IsEvenlySpread) {
  Random::InitState(11);
  std::array<int, 10> counts{};
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(Random::Range(0, 10))];
  // The expected count is 10000 with a tolerance of 1000. Chance alone gives a standard deviation
  // of about 95, so a failure here means a real bias.
  for (int n : counts) EXPECT_NEAR(n, kDraws / 10, kDraws / 100);
}

struct FloatRangeCase {
  float lo, hi;
};

class RandomFloatRange : public testing::TestWithParam<FloatRangeCase> {};

TEST_P(RandomFloatRange, NeverLeavesTheClosedRange) {
  const FloatRangeCase c = GetParam();
  Random::InitState(5);
  // The case {3, -2} passes its bounds reversed, so they are sorted before checking: draws must
  // fall in [-2, 3].
  const float lo = std::fmin(c.lo, c.hi), hi = std::fmax(c.lo, c.hi);
  // Each tracker starts at the opposite end, so that draws can pull it towards its own.
  float smallest = hi, largest = lo;
  for (int i = 0; i < kDraws; ++i) {
    const float v = Random::Range(c.lo, c.hi);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    smallest = std::fmin(smallest, v);
    largest = std::fmax(largest, v);
  }
  // Spread over the whole range, not a corner of it.
  EXPECT_LT(smallest - lo, (hi - lo) * 1e-3f);
  EXPECT_LT(hi - largest, (hi - lo) * 1e-3f);
}

// Near 1e6 neighbouring floats are 0.0625 apart, so {1e6f, 1e6f + 64} has few distinct values, and
// its limit of 0.064 lets an extreme miss its end by one float at most.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRange,
                         testing::Values(FloatRangeCase{0, 1}, FloatRangeCase{0.1f, 0.3f}, FloatRangeCase{-5, 5},
                                         FloatRangeCase{1e6f, 1e6f + 64}, FloatRangeCase{-1e30f, 1e30f},
                                         FloatRangeCase{3, -2}));

TEST(RandomFloatRangeEdge, IncludesBothEnds) {
  // A range two floats wide: a closed range must give out both of them, and nothing else.
  Random::InitState(2);
  const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
  int atLo = 0, atHi = 0;
  for (int i = 0; i < 1000; ++i) {
    const float v = Random::Range(lo, hi);
    ASSERT_TRUE(v == lo || v == hi) << v;
    (v == lo ? atLo : atHi)++;
  }
  EXPECT_GT(atLo, 0);
  EXPECT_GT(atHi, 0);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomValue, IsInZeroToOneAndSpreadsOverIt) {
  Random::InitState(9);
  double sum = 0;
  float smallest = 1, largest = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    smallest = std::fmin(smallest, v);
    largest = std::fmax(largest, v);
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  EXPECT_LT(smallest, 1e-3f);
  EXPECT_GT(largest, 1 - 1e-3f);
}

TEST(RandomSphere, OnUnitSphereHasLengthOneAndCoversTheSphere) {
  Random::InitState(13);
  // For a uniform spread each coordinate has variance 1/3, so the mean of 20000 points has a
  // standard error of about 0.004, well under the 0.03 allowed.
  engine::Vector3 sum;
  for (int i = 0; i < 20000; ++i) {
    const engine::Vector3 p = Random::onUnitSphere();
    ASSERT_NEAR(p.magnitude(), 1.0f, 1e-5f);
    sum += p;
  }
  // Uniform over the sphere: the mean is near the centre on every axis.
  EXPECT_NEAR(sum.x / 20000, 0, 0.03);
  EXPECT_NEAR(sum.y / 20000, 0, 0.03);
  EXPECT_NEAR(sum.z / 20000, 0, 0.03);
}

TEST(RandomSphere, InsideShapesStayInside) {
  Random::InitState(17);
  for (int i = 0; i < 10000; ++i) {
    // The extra 1e-5 covers rounding when the length of a point at the rim is computed.
    ASSERT_LE(Random::insideUnitSphere().magnitude(), 1.0f + 1e-5f);
    ASSERT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-5f);
  }
}

// A mixed sequence of every kind of draw, so that a change to any mapping shows.
std::vector<float> Mix() {
  // Draws from the current state without seeding it, so the caller must have set the seed. The
  // result holds 200 floats, four for each round.
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Range(-1.0f, 1.0f));
    out.push_back(Random::value());
    out.push_back(Random::onUnitSphere().x);
  }
  return out;
}

// Seeds before drawing, so two calls with one seed must agree whatever was drawn between them.
std::vector<float> Draws(uint64_t seed) {
  Random::InitState(seed);
  return Mix();
}

TEST(RandomSeed, SameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draws(42), Draws(42));
  EXPECT_EQ(Draws(0), Draws(0));
}

TEST(RandomSeed, DifferentSeedsDiffer) {
  const std::vector<float> a = Draws(1), b = Draws(2), zero = Draws(0);
  EXPECT_NE(a, b);
  EXPECT_NE(a, zero);
  // Seed 0 is a real seed, not a stuck generator.
  EXPECT_GT(std::set<float>(zero.begin(), zero.end()).size(), 100u);
}

TEST(RandomSeed, TheEngineSeedsTheGenerator) {
  std::vector<int> first, second;
  {
    // The host's argument has to act as the seed, since nothing in this test calls InitState.
    test::TestHost host(99);
    // With 2^30 possible values a draw, two different sequences will not match by chance.
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1 << 30));
  }
  {
    test::TestHost host(99);
    for (int i = 0; i < 20; ++i) second.push_back(Random::Range(0, 1 << 30));
  }
  EXPECT_EQ(first, second);
  test::TestHost other(100);
  std::vector<int> third;
  for (int i = 0; i < 20; ++i) third.push_back(Random::Range(0, 1 << 30));
  EXPECT_NE(first, third);
}

// Advances the caller's stream, so a second call goes on where the first stopped.
std::vector<uint32_t> Take(engine::RandomStream& stream, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(stream.NextU32());
  return out;
}

TEST(RandomStreams, ANamedStreamDependsOnTheSeedAndItsNameOnly) {
  Random::InitState(21);
  const std::vector<uint32_t> alone = Take(Random::Stream("ads"), 30);
  const std::vector<float> world = Draws(21);

  // Other streams and the world drawing in between change nothing in it.
  Random::InitState(21);
  std::vector<uint32_t> mixed;
  for (int i = 0; i < 30; ++i) {
    (void)Random::value();
    (void)Random::Stream("bot").NextU32();
    // Looked up by name for each draw: the stream has to carry on where it left off, as a restart
    // would repeat its first number 30 times.
    mixed.push_back(Random::Stream("ads").NextU32());
  }
  EXPECT_EQ(mixed, alone);
  // Nor does it move the world's sequence.
  Random::InitState(21);
  (void)Take(Random::Stream("ads"), 30);
  EXPECT_EQ(Mix(), world);

  // Another name under the same seed, then the same name under another seed: both have to change
  // the numbers.
  Random::InitState(21);
  EXPECT_NE(Take(Random::Stream("bot"), 30), alone);
  Random::InitState(22);
  EXPECT_NE(Take(Random::Stream("ads"), 30), alone);
}

TEST(RandomStreams, ANewEngineRestartsEveryStreamFromItsSeed) {
  std::vector<uint32_t> first;
  {
    test::TestHost host(5);
    first = Take(Random::Stream("bot"), 10);
  }
  // A stream carried over from the first host would give its draws 11 to 20 here instead of 1 to
  // 10.
  test::TestHost host(5);
  EXPECT_EQ(Take(Random::Stream("bot"), 10), first);
}

}  // namespace

namespace {

// The first draws of the world's stream and of two named streams, one of them first asked for
// after the match began.
struct MatchDraws {
  std::vector<uint32_t> world, bot, late;
  bool operator==(const MatchDraws&) const = default;
};

MatchDraws DrawMatch(uint64_t match, const char* lateName) {
  Random::BeginMatch(match);
  MatchDraws d;
  for (int i = 0; i < 20; ++i) d.world.push_back(Random::NextU32());
  d.bot = Take(Random::Stream("bot"), 20);
  d.late = Take(Random::Stream(lateName), 20);
  return d;
}

}  // namespace

TEST(RandomStreams, AMatchDrawsTheSameWhateverWasDrawnBeforeIt) {
  Random::InitState(8);
  (void)Random::Stream("bot");
  const MatchDraws second = DrawMatch(2, "late-a");
  EXPECT_EQ(Random::matchNumber(), 2u);

  // Another run of the same seed that drew a great deal first (a long main screen, a first
  // match) and made the late stream before the match began.
  Random::InitState(8);
  for (int i = 0; i < 1000; ++i) (void)Random::value();
  (void)Take(Random::Stream("bot"), 77);
  (void)Take(Random::Stream("late-a"), 5);
  (void)DrawMatch(1, "late-a");
  EXPECT_EQ(DrawMatch(2, "late-a"), second);

  // Each match, each seed and each name has sequences of its own.
  Random::InitState(8);
  const MatchDraws third = DrawMatch(3, "late-a");
  EXPECT_NE(third.world, second.world);
  EXPECT_NE(third.bot, second.bot);
  Random::InitState(9);
  EXPECT_NE(DrawMatch(2, "late-a").world, second.world);
  EXPECT_NE(second.world, second.bot);

  // A new run starts before any match.
  Random::InitState(8);
  EXPECT_EQ(Random::matchNumber(), 0u);
}
