// The bot's steering at each skill, in a small world: the player at the origin and one AI shark
// that out-points it.
#include "game/autoplay/AutoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "game/autoplay/BotSkill.h"
#include "tests/game/world/WorldScene.h"

namespace {

// The threat sits at +x from the player, so fleeing shows up as a negative x and ignoring it as an
// x of zero. The tests below read the bot's decision from that sign.
class BotSteering : public testing::Test {
 protected:
  BotSteering() {
    threat = world.AddAI({3, 0});
    threat->_Statictis()->_Point = 100;
    bot = world.host.scene().createGameObject("AutoPlayer")->addComponent<AutoPlayer>();
  }

  test::WorldScene world;
  AIProxy* threat = nullptr;
  AutoPlayer* bot = nullptr;
};

// The expert has no aiming error and never forgets, so repeated decisions must be exactly equal,
// not merely close.
TEST_F(BotSteering, AnExpertRunsStraightAwayFromAThreatEveryTime) {
  bot->ApplySkill(*BotSkill::Named("expert"));
  const engine::Vector2 first = bot->SteeringDirection();
  EXPECT_LT(first.x, -0.5f);
  EXPECT_FLOAT_EQ(first.y, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bot->SteeringDirection(), first);
}

TEST_F(BotSteering, AimingErrorsStayWithinTheSkillsBoundAndVary) {
  bot->aimNoise = 0.5f;
  std::set<float> angles;
  for (int i = 0; i < 200; ++i) {
    // Negating both parts turns the escape direction into angle zero: (-1, 0) gives 0, and (-0.88,
    // 0.48) gives about -0.5, the edge of the bound.
    const engine::Vector2 d = bot->SteeringDirection();
    // Running away is along -x: the error is the angle from there.
    const float error = std::atan2(-d.y, -d.x);
    ASSERT_LE(std::fabs(error), 0.5f + 1e-4f);
    angles.insert(error);
  }
  // A constant error would also stay within the bound, so many different angles are required.
  EXPECT_GT(angles.size(), 100u);
}

TEST_F(BotSteering, AForgetfulBotSometimesOverlooksAThreatInRange) {
  struct Case {
    float forgetChance;
    int minOverlooked, maxOverlooked;  // of 400 decisions
  };
  // At a chance of 0.25 about 100 of 400 decisions overlook the threat. The range of 60 to 140
  // leaves wide room for chance, while 0 and 1 must be exact.
  for (const Case c : {Case{0, 0, 0}, Case{0.25f, 60, 140}, Case{1, 400, 400}}) {
    bot->forgetChance = c.forgetChance;
    int overlooked = 0;
    for (int i = 0; i < 400; ++i) overlooked += bot->SteeringDirection().x == 0;
    EXPECT_GE(overlooked, c.minOverlooked) << c.forgetChance;
    EXPECT_LE(overlooked, c.maxOverlooked) << c.forgetChance;
  }
}

TEST_F(BotSteering, AThreatBeyondTheDangerRangeIsIgnored) {
  bot->ApplySkill(*BotSkill::Named("novice"));
  // Makes sure that 8 units really lies outside the novice's range; otherwise the zero below would
  // test something else.
  ASSERT_LT(bot->dangerRange, 8.0f);
  threat->transform().setPosition({8, 0, 0});
  EXPECT_EQ(bot->SteeringDirection().x, 0);
  bot->ApplySkill(*BotSkill::Named("expert"));
  EXPECT_LT(bot->SteeringDirection().x, 0);
}

// Both runs start from seed 5. If the bot drew from engine::Random for its errors, its 50
// decisions would shift the ten values read afterwards. The novice is used because its steering
// involves chance.
TEST_F(BotSteering, ACarelessBotLeavesTheWorldsRandomSequenceAlone) {
  auto worldDraws = [] {
    std::vector<float> out;
    for (int i = 0; i < 10; ++i) out.push_back(engine::Random::value());
    return out;
  };
  engine::Random::InitState(5);
  const std::vector<float> untouched = worldDraws();
  engine::Random::InitState(5);
  bot->ApplySkill(*BotSkill::Named("novice"));
  for (int i = 0; i < 50; ++i) (void)bot->SteeringDirection();
  EXPECT_EQ(worldDraws(), untouched);
}

TEST(BotSkill, TheNamedSkillsGetSharperTowardsExpertAndOtherNamesAreRefused) {
  const BotSkill novice = *BotSkill::Named("novice"), casual = *BotSkill::Named("casual"),
                 expert = *BotSkill::Named("expert");
  EXPECT_GT(novice.reactionSeconds, casual.reactionSeconds);
  EXPECT_GT(casual.reactionSeconds, expert.reactionSeconds);
  EXPECT_GT(novice.aimNoise, casual.aimNoise);
  EXPECT_GT(novice.forgetChance, casual.forgetChance);
  EXPECT_LT(novice.dangerRange, casual.dangerRange);
  EXPECT_LT(casual.dangerRange, expert.dangerRange);
  EXPECT_EQ(expert.aimNoise, 0);
  EXPECT_EQ(expert.forgetChance, 0);
  // Names are matched by exact case, so "Expert" is refused although "expert" exists.
  for (const char* name : {"", "Expert", "pro"}) EXPECT_FALSE(BotSkill::Named(name)) << name;
}

}  // namespace
