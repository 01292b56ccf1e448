// The smaller windows and the shared menu shark with the real scene and window manager.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/screens/UICharacterProxy.h"
#include "game/screens/UILose.h"
#include "game/screens/UIPopup.h"
#include "game/screens/UISkin.h"
#include "game/screens/UIWaiting.h"
#include "game/shell/Launch.h"
#include "game/shell/UIRootTwoD.h"
#include "game/support/BusProbe.h"
#include "game/screens/ScreenSceneFixture.h"

namespace {

// Opens and closes the smaller windows through the window manager, presses their buttons and
// checks which window is open afterwards. Steps of a few tenths of a second separate what must
// hold at once, such as hasOpen, from what holds after an animation. A log capture runs beside
// most of the tests, which end by asking ProblemLines for zero warnings and errors. The loss
// screen is checked through message probes instead, which record what was sent and in which order.
class SmallWindowsTest : public test::ScreenSceneFixture {
 protected:
  // Each warning or error also becomes a failure of its own, so the report shows its text and not
  // just a wrong count.
  int ProblemLines() const {
    int n = 0;
    for (const engine::LogLine& line : log.lines()) {
      if (line.level == engine::LogLevel::Error || line.level == engine::LogLevel::Warning) {
        ADD_FAILURE() << line.text;
        ++n;
      }
    }
    return n;
  }

  // Made after the base fixture has built the scene, so lines logged during the opening are not
  // counted.
  engine::LogCapture log;
};

TEST_F(SmallWindowsTest, EachWindowOpensAndClosesThroughTheManagerWithoutComplaint) {
  FillRanking(0);
  std::shared_ptr<UICharacterProxy> character;
  UIRootTwoD::Instance->SetCharacter(character);
  ASSERT_NE(UIWaiting::Instance(), nullptr);
  // The waiting screen gets its shark before the loop below opens it.
  UIWaiting::Instance()->character = character;

  for (const char* name : {"UIWin", "UILose", "UILoading", "UIWaiting", "UIPopup", "UISkin", "UIName", "UISetting"}) {
    WindowMgr::Instance().OpenWindow(name);
    BaseWindow* w = Window(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->WindowName(), name);
    EXPECT_TRUE(w->hasOpen) << name;
    host.stepSeconds(0.4);  // past any open animation
    EXPECT_TRUE(w->canvasGroup->interactable) << name;

    WindowMgr::Instance().CloseWindow(name);
    EXPECT_FALSE(w->hasOpen) << name;
    host.stepSeconds(0.4);
    // hasOpen falls at once, but the canvas is looked at only after the closing animation has had
    // its time.
    EXPECT_FALSE(w->canvas->enabled()) << name;
    EXPECT_EQ(Window(name), w) << name << " is kept for the next opening";
  }
  EXPECT_EQ(ProblemLines(), 0);
}

TEST_F(SmallWindowsTest, TheMenuSharkIsMadeOnceAndDancesOnlyWhileTheWaitingScreenIsOpen) {
  std::shared_ptr<UICharacterProxy> a, b;
  UIRootTwoD::Instance->SetCharacter(a);
  ASSERT_NE(a, nullptr);
  engine::GameObject* go = a->go.get();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "Character/UICharacter");
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->transform().position(), engine::Vector3::zero());
  // Switched on first, so that finding it hidden after the second SetCharacter shows that handing
  // it out hides it.
  a->SetActive(true);
  UIRootTwoD::Instance->SetCharacter(b);
  EXPECT_EQ(b, a);
  EXPECT_FALSE(go->activeSelf()) << "handed out hidden";

  UIWaiting* waiting = UIWaiting::Instance();
  waiting->character = a;
  WindowMgr::Instance().OpenWindow<UIWaiting>();
  host.stepSeconds(0.4);
  EXPECT_TRUE(go->activeSelf());
  ASSERT_NE(a->anim.get(), nullptr);
  EXPECT_EQ(a->anim->state(), "Dance");
  const uint32_t plays = a->anim->plays();
  a->SadAnim();
  EXPECT_EQ(a->anim->state(), "Sad");
  EXPECT_EQ(a->anim->stateTime(), 0);
  a->PlayAnim();
  // SadAnim and PlayAnim each start one play, which makes two more than the count taken before
  // them. No frame is stepped in between, so the state time is still exactly 0.
  EXPECT_EQ(a->anim->plays(), plays + 2);
  EXPECT_EQ(a->anim->stateTime(), 0) << "a dance starts from its beginning";

  WindowMgr::Instance().CloseWindow<UIWaiting>();
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(ProblemLines(), 0);
}

TEST_F(SmallWindowsTest, ThePopupShowsItsTitleAndItsButtonClosesIt) {
  UIPopup* popup = UIPopup::Instance();
  ASSERT_NE(popup, nullptr);
  popup->OpenPopup("No network");
  EXPECT_TRUE(popup->hasOpen);
  EXPECT_EQ(popup->titleText->text, "No network");
  host.stepSeconds(0.3);
  popup->close->Press();
  EXPECT_FALSE(popup->hasOpen);
  // Opened again with no frame stepped since the press, so the popup must come back even right
  // after a close, and with the new title.
  popup->OpenPopup("Try again");
  EXPECT_EQ(popup->titleText->text, "Try again");
  EXPECT_EQ(ProblemLines(), 0);
}

TEST_F(SmallWindowsTest, TheSkinScreensHomeButtonLeadsBackToTheMainScreen) {
  // Closed beforehand, so that only the home button can account for the main screen being open at
  // the end.
  WindowMgr::Instance().CloseWindow("UIMain");
  WindowMgr::Instance().OpenWindow<UISkin>();
  host.stepSeconds(0.4);
  UISkin::Instance()->homeBtn->Press();
  EXPECT_FALSE(IsOpen("UISkin"));
  EXPECT_TRUE(IsOpen("UIMain"));
  EXPECT_EQ(ProblemLines(), 0);
}

TEST_F(SmallWindowsTest, TheLossScreenReplaysWithAFreshMatchOrContinuesTheSameOne) {
  EnsureHud();
  struct Case {
    const char* button;
    std::vector<std::string> sent;
  };
  const Case cases[] = {{"replay", {"ResetResource", "Init"}}, {"continue", {"Continue"}}};
  for (const Case& c : cases) {
    // Each round starts with the HUD closed; the first round leaves it open, and the second would
    // then see it open without any press.
    WindowMgr::Instance().CloseWindow("UIIngame");
    WindowMgr::Instance().OpenWindow<UILose>();
    host.stepSeconds(0.4);
    std::vector<std::string> journal;
    // All three probes write to one journal, so the comparison covers the order too: for a replay
    // ResetResource must come before Init.
    test::BusProbe reset{"ResetResource", &journal}, init{"Init", &journal}, go{"Continue", &journal};
    reset.listen(SendType::ResetResource);
    init.listen(SendType::Init);
    go.listen(SendType::Continue);
    bool hudOpenWhenSent = false;
    // Runs while the message is being delivered, and so proves that the HUD was open and the loss
    // screen closed before the send, not merely by the end of the press.
    auto look = [&](const MsgArgs&) { hudOpenWhenSent = IsOpen("UIIngame") && !IsOpen("UILose"); };
    init.onHear = look;
    go.onHear = look;

    UILose* lose = UILose::Instance();
    (std::string(c.button) == "replay" ? lose->_replayBtn : lose->_continueBtn)->Press();
    EXPECT_EQ(journal, c.sent) << c.button;
    EXPECT_TRUE(hudOpenWhenSent) << c.button;
    EXPECT_EQ(Launch::Instance()->gameState, GameplayState::Init) << c.button;
    // The probes and their journal end with this round, so they stop listening before the next one
    // sends anything.
    reset.stop(SendType::ResetResource);
    init.stop(SendType::Init);
    go.stop(SendType::Continue);
  }
}

}  // namespace
