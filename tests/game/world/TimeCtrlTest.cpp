// The match clock on its own (what Init resets, when the match ends), then with the HUD it drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "game/screens/HudScene.h"
#include "game/support/BusProbe.h"
#include "game/world/TimeCtrl.h"
#include "support/TestHost.h"

namespace {

class TimeCtrlTest : public testing::Test {
 protected:
  void SetUp() override { win.listen(SendType::Win); }

  static void SendInit() { Send::SendMsg(SendType::Init, EmptyArgs()); }

  /// The match time the clock shows after `steps` physics steps, summed as the clock sums it.
  static float TimeAfter(int steps) {
    // Repeated float addition rounds at each step, so steps * fixedDeltaTime() could differ in the
    // last bits, and the tests compare this sum with the clock by exact equality.
    float t = 0;
    for (int i = 0; i < steps; ++i) t += engine::Time::fixedDeltaTime();
    return t;
  }

  test::TestHost host;
  TimeCtrl* clock = TimeCtrl::Instance();
  test::BusProbe win{"win"};
};

TEST_F(TimeCtrlTest, InitResetsTheClockAndRecomputesTheMarks) {
  struct Case {
    float duration;
    float halfTime, prepareHalfTime, remaining30s, remaining3s;
  };
  // Half time is duration / 2, its countdown starts 5 s earlier, and the other marks lie 30 s and
  // 3 s before the end: 40 gives 20, 15, 10 and 37.
  const Case cases[] = {
      {120, 60, 55, 90, 117}, {40, 20, 15, 10, 37}, {8, 4, -1, -22, 5},  // shorter than every announcement
  };
  for (const Case& c : cases) {
    // The duration is an input and must be set before Init, which derives the marks from it. The
    // other fields get leftover values so that a reset can be told from a field that was already
    // clear.
    clock->_duration = c.duration;
    clock->_timeCount = 17;
    clock->_cTimeShow = 0.5f;
    clock->_isShowPrepareHalfTime = true;
    clock->_isShow30sRemain = true;

    SendInit();
    EXPECT_EQ(clock->_timeCount, 0) << c.duration;
    EXPECT_FLOAT_EQ(clock->_halfTime, c.halfTime) << c.duration;
    EXPECT_FLOAT_EQ(clock->_prepareHalfTime, c.prepareHalfTime) << c.duration;
    EXPECT_FLOAT_EQ(clock->_30sRemaining, c.remaining30s) << c.duration;
    EXPECT_FLOAT_EQ(clock->_3sRemaining, c.remaining3s) << c.duration;
    EXPECT_FALSE(clock->_isShowPrepareHalfTime) << c.duration;
    EXPECT_FALSE(clock->_isShow30sRemain) << c.duration;
    // The display refresh timer carries over from the previous match.
    EXPECT_EQ(clock->_cTimeShow, 0.5f) << c.duration;
    EXPECT_EQ(clock->_Duration(), c.duration);
  }
}

TEST_F(TimeCtrlTest, WinIsSentInTheFirstStepThatReachesTheDuration) {
  for (int steps : {1, 3, 250}) {
    clock->_duration = TimeAfter(steps);  // reached exactly, not passed
    SendInit();
    win.heard = 0;
    // Stops one step short of the duration; with steps = 1 the loop does not run and the very
    // first update must send Win.
    for (int i = 1; i < steps; ++i) clock->OnUpdate();
    EXPECT_EQ(win.heard, 0) << steps;
    clock->OnUpdate();
    EXPECT_EQ(win.heard, 1) << steps;
    EXPECT_EQ(clock->_timeCount, clock->_duration) << steps;
  }
}

TEST_F(TimeCtrlTest, EachStepAddsTheFixedStepAndTheRefreshTimerNeverReachesASecond) {
  SendInit();
  // Init leaves this timer alone, so it is cleared here to start from a known value.
  clock->_cTimeShow = 0;
  bool refreshed = false;
  for (int i = 0; i < 200; ++i) {
    const float before = clock->_cTimeShow;
    clock->OnUpdate();
    ASSERT_LT(clock->_cTimeShow, 1.0f) << "step " << i;
    // A drop between two updates shows that the timer wrapped, so the bound above is not met
    // merely because it never got that far.
    if (clock->_cTimeShow < before) refreshed = true;
  }
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(clock->_timeCount, TimeAfter(200));
  EXPECT_EQ(win.heard, 0);
}

TEST_F(TimeCtrlTest, AnnouncementsStartOnceAtTheirMarks) {
  SendInit();  // 120 s: countdown from 55 s, notice at 90 s
  clock->OnUpdate();
  EXPECT_FALSE(clock->_isShowPrepareHalfTime);
  EXPECT_FALSE(clock->_isShow30sRemain);

  while (!clock->_isShowPrepareHalfTime) clock->OnUpdate();
  // The flag is seen right after the step that set it, so the clock may be past the mark by up to
  // one step; the upper bound leaves room for that.
  EXPECT_GE(clock->_timeCount, 55.0f);
  EXPECT_LT(clock->_timeCount, 55.03f);
  EXPECT_FALSE(clock->_isShow30sRemain);

  while (!clock->_isShow30sRemain) clock->OnUpdate();
  EXPECT_GE(clock->_timeCount, 90.0f);
  EXPECT_LT(clock->_timeCount, 90.03f);
  EXPECT_EQ(win.heard, 0);
}

TEST_F(TimeCtrlTest, AShortMatchStartsBothAnnouncementsInItsFirstStep) {
  // With 8 s the marks are -1 and -22, both already behind the clock when it starts at 0.
  clock->_duration = 8;
  SendInit();
  clock->OnUpdate();
  EXPECT_TRUE(clock->_isShowPrepareHalfTime);
  EXPECT_TRUE(clock->_isShow30sRemain);
}

class TimeCtrlHudTest : public testing::Test, public test::HudScene {};

TEST_F(TimeCtrlHudTest, TheClockRefreshesTheHudOnceASecondAndStartsItsAnnouncementsOnTime) {
  TimeCtrl* clock = TimeCtrl::Instance();
  // Emptied first, so the text checked below must have been written by Init.
  hud->_timeTxt->text.clear();
  Send::SendMsg(SendType::Init, EmptyArgs());
  EXPECT_EQ(hud->_timeTxt->text, "02:00");

  // The match time at which each thing first happened.
  float countdownAt = -1, noticeAt = -1, finalSecondsAt = -1;
  float lastChange = 0;
  float shortestGap = 1e9f;
  int changes = 0;
  std::string shown = hud->_timeTxt->text;
  // Keeps only the first time: -1 means not yet seen, and match time is never negative, so later
  // calls leave a recorded value alone.
  auto mark = [&](float& at, bool happened) {
    if (at < 0 && happened) at = clock->_timeCount;
  };
  while (clock->_timeCount < clock->_duration) {
    clock->OnUpdate();
    if (hud->_timeTxt->text != shown) {
      shown = hud->_timeTxt->text;
      shortestGap = std::min(shortestGap, clock->_timeCount - lastChange);
      lastChange = clock->_timeCount;
      ++changes;
    }
    mark(countdownAt, Shown(hud->_halfTimeRect));
    mark(noticeAt, Shown(hud->_30sRemainPanel));
    mark(finalSecondsAt, Shown(hud->_30sRemainTxt));
  }
  // Just under 1 because the gap is a difference of rounded float sums.
  EXPECT_GE(shortestGap, 0.999f);
  EXPECT_GE(changes, 115);
  EXPECT_EQ(hud->_timeTxt->text, "00:00");
  EXPECT_GE(countdownAt, 55.0f);
  EXPECT_LT(countdownAt, 55.03f);
  EXPECT_GE(noticeAt, 90.0f);
  EXPECT_LT(noticeAt, 90.03f);
  // This window is about a second wider than the two above, enough for a whole refresh interval to
  // pass after the 117 s mark before the text appears.
  EXPECT_GE(finalSecondsAt, 117.0f);
  EXPECT_LT(finalSecondsAt, 118.05f);
  EXPECT_EQ(hud->_30sRemainTxt->text, hud->_timeTxt->text);
}

}  // namespace
