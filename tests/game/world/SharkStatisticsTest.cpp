/*
 * Checks a shark's score record and the ranking built from such records. Growth cases put a record
 * into a given state, apply one gain and compare level, experience, points and scale. Naming and
 * comparison are tested next, since the ranking tests read the names and expect an order by
 * points. Those last tests fill the list behind RankCtrl::Instance() by hand, change points
 * directly and call Sort() before reading positions, first with seven records, then against
 * std::stable_sort.
 */
#include "game/world/sharks/SharkStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/Preferences.h"
#include "game/shell/LocalSave.h"
#include "game/world/sharks/RankCtrl.h"
#include "support/TestHost.h"

namespace {

class SharkRecordTest : public ::testing::Test {
 protected:
  // The AI flag has to be set before Init, which uses it to choose between the given name and the
  // player's stored one.
  SharkStatistics* record(const std::string& name, bool ai = true) {
    auto* s = host.scene().createGameObject(name)->addComponent<SharkStatistics>();
    s->_isAi = ai;
    s->Init(name);
    return s;
  }
  test::TestHost host;
};

TEST_F(SharkRecordTest, TheGrowthCurve) {
  SharkStatistics* s = record("Fin");
  struct Row {
    int level, nextExp;
    float curSize, nextSize;
  };
  // The rows follow 2^(level + 3) for experience and 1 + 0.2 * level for size: level 5 gives 256
  // and 2.0, and its next size is level 6's 2.2.
  for (Row r : {Row{1, 16, 1.2f, 1.4f}, Row{2, 32, 1.4f, 1.6f}, Row{3, 64, 1.6f, 1.8f}, Row{5, 256, 2.0f, 2.2f}}) {
    s->_Level = r.level;
    EXPECT_EQ(s->NextExp(), r.nextExp) << r.level;
    EXPECT_FLOAT_EQ(s->CurSize(), r.curSize) << r.level;
    EXPECT_FLOAT_EQ(s->NextSize(), r.nextSize) << r.level;
  }
}

TEST_F(SharkRecordTest, GrowthSteps) {
  struct Case {
    const char* what;
    int level, exp, point, gain;
    int wantLevel, wantExp, wantPoint;
    float wantScale;
    bool levelUp;
  };
  // Points move by ten times the gain, while experience stays at zero or above and restarts at 0
  // on a level-up. Below the threshold the scale runs between the two sizes: 3 of 16 at level 1
  // gives 1.2 + 0.2 * 3/16 = 1.2375. Reaching the threshold exactly is enough, as the gain of 16
  // shows.
  const Case cases[] = {
      {"a fish worth 3", 1, 0, 0, 3, 1, 3, 30, 1.2375f, false},
      {"an AI kill of 16 at once", 1, 0, 0, 16, 2, 0, 160, 1.4f, true},
      {"experience past the threshold is lost", 1, 15, 150, 4, 2, 0, 190, 1.4f, true},
      {"a poison bite stops at zero experience", 1, 1, 10, -2, 1, 0, -10, 1.2f, false},
      {"points may go negative", 1, 0, 0, -2, 1, 0, -20, 1.2f, false},
      {"one gain raises one level at most", 2, 0, 0, 100, 3, 0, 1000, 1.6f, true},
  };
  for (const Case& c : cases) {
    SharkStatistics* s = record("Fin");
    s->_Level = c.level;
    s->_Exp = c.exp;
    s->_Point = c.point;
    bool up = false;
    float scale = s->Grow(c.gain, &up);
    EXPECT_EQ(s->_Level, c.wantLevel) << c.what;
    EXPECT_EQ(s->_Exp, c.wantExp) << c.what;
    EXPECT_EQ(s->_Point, c.wantPoint) << c.what;
    EXPECT_NEAR(scale, c.wantScale, 1e-5f) << c.what;
    EXPECT_EQ(up, c.levelUp) << c.what;
  }
}

TEST_F(SharkRecordTest, ThePlayersRecordShowsTheStoredNickName) {
  // The temporary folder starts with no stored name, so the first record falls back to "You". The
  // name is read during Init, so a new record is made after each change.
  test::TempDir dir;
  engine::Preferences::Open(dir.str());
  EXPECT_EQ(record("ignored", false)->_Name, "You");
  LocalSave::SetString(LocalSave::NameKey, "Maw");
  EXPECT_EQ(record("ignored", false)->_Name, "Maw");
  EXPECT_EQ(record("Bruce")->_Name, "Bruce");  // an AI shark keeps the name it is given
  engine::Preferences::Close();
}

TEST_F(SharkRecordTest, CompareLooksAtPointsOnly) {
  SharkStatistics* a = record("A");
  SharkStatistics* b = record("B");
  a->_Point = b->_Point = 50;
  // Unequal levels with equal points must still compare as 0.
  b->_Level = 4;
  EXPECT_EQ(a->Compare(*b), 0);
  EXPECT_EQ(b->Compare(*a), 0);
  a->_Point = 49;
  EXPECT_EQ(a->Compare(*b), -1);
  EXPECT_EQ(b->Compare(*a), 1);
}

TEST_F(SharkRecordTest, TheRankingSortsByPointsAndKeepsTiesInPlace) {
  RankCtrl* rank = RankCtrl::Instance();
  rank->Init();
  SharkStatistics* player = record("You", false);
  rank->_PlayerStatistic = player;
  std::vector<SharkStatistics*> ai;
  for (const char* n : {"A", "B", "C", "D", "E", "F"}) ai.push_back(record(n));
  rank->_Statistics.push_back(player);
  for (auto* s : ai) rank->_Statistics.push_back(s);
  EXPECT_TRUE(rank->IsPlayerOnTop());  // all on 0 points: the order of addition

  // D and the player tie on 120, and the player stays ahead because it was added earlier.
  ai[3]->_Point = 120;  // D, behind the player so far
  player->_Point = 120;
  ai[5]->_Point = 300;
  ai[0]->_Point = -20;
  rank->Sort();
  std::vector<std::string> order;
  for (auto& s : rank->_Statistics) order.push_back(s->_Name);
  EXPECT_EQ(order, (std::vector<std::string>{"F", "You", "D", "B", "C", "E", "A"}));
  EXPECT_EQ(rank->PlayerIndex(), 1);

  // B and C pass the player, giving B, C, F, You: index 3 no longer counts as on top. Dropping B
  // to 0 below moves the player to index 2, which does.
  for (int i : {1, 2}) ai[static_cast<size_t>(i)]->_Point = 500;
  rank->Sort();
  EXPECT_EQ(rank->PlayerIndex(), 3);
  EXPECT_FALSE(rank->IsPlayerOnTop());
  ai[1]->_Point = 0;
  rank->Sort();
  EXPECT_EQ(rank->PlayerIndex(), 2);
  EXPECT_TRUE(rank->IsPlayerOnTop());
}

TEST_F(SharkRecordTest, AManySharkRankingAfterEachGainIsTheStableOrderByPoints) {
  // Ninety-seven records; gains and losses of one record at a time (each followed by a sort, as
  // in play), and now and then several at once (a list left unsorted): each sort gives what a
  // stable sort by points, highest first, gives from the list as it stood.
  RankCtrl* rank = RankCtrl::Instance();
  rank->Init();
  std::vector<SharkStatistics*> records;
  for (int i = 0; i < 97; ++i) {
    records.push_back(record("S" + std::to_string(i)));
    rank->_Statistics.push_back(records.back());
  }
  std::mt19937 rng(3);
  // Points change in steps of ten from -30 to 60, so ties are frequent and a sort that reorders
  // equal records would show up.
  std::uniform_int_distribution<int> who(0, 96), gain(-3, 6);
  for (int round = 0; round < 300; ++round) {
    const int changes = round % 25 == 0 ? 20 : 1;
    for (int c = 0; c < changes; ++c) records[static_cast<size_t>(who(rng))]->_Point += 10 * gain(rng);
    std::vector<SharkStatistics*> want;
    // The expected order is taken from the list before Sort() runs, because ties keep their places
    // from the previous round, not from the order of addition.
    for (auto& s : rank->_Statistics) want.push_back(s.get());
    std::stable_sort(want.begin(), want.end(), [](auto* a, auto* b) { return a->_Point > b->_Point; });
    rank->Sort();
    std::vector<SharkStatistics*> got;
    for (auto& s : rank->_Statistics) got.push_back(s.get());
    ASSERT_EQ(got, want) << "round " << round;
  }
}

}  // namespace
