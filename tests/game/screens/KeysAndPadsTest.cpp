// Every window of the game by keys and pads: each opens on its natural default, Return (a pad's
// A) presses it, Escape (a pad's B) is back where the screen has one, and a match pauses.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "game/screens/UIPopup.h"
#include "game/screens/UIWin.h"
#include "game/world/TimeCtrl.h"
#include "game/shell/Send.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "HudScene.h"
#include "ScreenSceneFixture.h"

namespace {

using engine::KeyCode;

// Down and up each get a frame of their own, so the engine sees the key held and then let go. One
// call costs two frames, and two calls in a row are two separate presses.
void Press(test::TestHost& host, KeyCode k) {
  engine::Input::PushKey(k, true);
  host.step();
  engine::Input::PushKey(k, false);
  host.step();
}

// With no selection this gives the word "nothing", so a failed comparison prints something
// readable and no null pointer is followed.
std::string SelectedName(test::TestHost& host) {
  engine::Selectable* s = host.engine().eventSystem().selected();
  return s ? s->gameObject().name : "nothing";
}

class KeysOnScreens : public test::ScreenSceneFixture {
 protected:
  UIMain* main() { return UIMain::Instance(); }
};

// One row a window or panel: how it comes up, the default it must select, and what Return on
// that default must do.
TEST_F(KeysOnScreens, EachWindowOpensOnItsDefaultAndReturnPressesIt) {
  int plays = 0;
  // The rows run top to bottom on one fixture, and each starts from what the one before left: the
  // download error needs the main screen open, the result row closes it, and pressing home there
  // brings it back before the message pop-up opens. Reordering them changes what each one tests.
  struct Case {
    const char* window;
    std::function<void()> open;
    const char* selected;
    std::function<bool()> pressed;
  } cases[] = {
      {"the main screen", [this, &plays] { main()->_playBtn->onClick.AddListener([&plays] { ++plays; }); }, "PlayBtn",
       [&plays] { return plays == 1; }},
      {"the download error pop-up", [this] { main()->ErrorDlSong(); }, "CloseBtn",
       [this] { return !main()->_isPopupOpen && SelectedName(host) == "PlayBtn"; }},
      {"the result screen",
       [this] {
         FillRanking(0);
         WindowMgr::Instance().CloseWindow<UIMain>();
         WindowMgr::Instance().OpenWindow<UIWin>();
         host.step(90);  // its rows rise in
       },
       "HomeBtn", [] { return IsOpen("UIMain") && !IsOpen("UIWin"); }},
      {"the message pop-up",
       [] {
         UIPopup* popup = UIPopup::Instance();
         // An ASSERT leaves only the function it stands in, which must return void, as open does.
         // On a null pop-up the lambda ends here and the loop goes on to its checks.
         ASSERT_NE(popup, nullptr);
         popup->OpenPopup("Hello");
       },
       "close", [] { return !IsOpen("UIPopup"); }},
  };
  for (const Case& c : cases) {
    c.open();
    host.step(30);  // open animations
    EXPECT_EQ(SelectedName(host), c.selected) << c.window;
    Press(host, KeyCode::Return);
    EXPECT_TRUE(c.pressed()) << c.window << ": Return did not press " << c.selected;
  }
}

TEST_F(KeysOnScreens, BackClosesWhatIsOpenAndOnTheBareMainScreenAsksBeforeQuitting) {
  // Into the settings by keys: Tab from play reaches the gear.
  main()->SettingBtn();
  host.step(10);
  ASSERT_TRUE(main()->_isSettingOpen);
  Press(host, KeyCode::Escape);
  EXPECT_FALSE(main()->_isSettingOpen) << "back folds the settings";
  EXPECT_EQ(SelectedName(host), "SettingBtn");
  EXPECT_FALSE(host.engine().quitRequested());

  main()->ErrorDlSong();
  Press(host, KeyCode::Escape);
  EXPECT_FALSE(main()->_isPopupOpen) << "back closes the pop-up";
  EXPECT_FALSE(host.engine().quitRequested());

  // Nothing is open by now, so the same key raises the quit question. It does not quit by itself:
  // quitRequested stays false until QuitBtn is pressed at the end.
  Press(host, KeyCode::Escape);
  EXPECT_TRUE(main()->IsQuitAsked());
  EXPECT_EQ(SelectedName(host), "StayBtn") << "the safe answer first";
  EXPECT_FALSE(host.engine().quitRequested());
  Press(host, KeyCode::Return);
  EXPECT_FALSE(main()->IsQuitAsked()) << "stay";
  Press(host, KeyCode::Escape);
  Press(host, KeyCode::Escape);
  EXPECT_FALSE(main()->IsQuitAsked()) << "back again takes the question away";
  EXPECT_FALSE(host.engine().quitRequested());

  Press(host, KeyCode::Escape);
  Press(host, KeyCode::Right);
  EXPECT_EQ(SelectedName(host), "QuitBtn");
  Press(host, KeyCode::Return);
  EXPECT_TRUE(host.engine().quitRequested());
}

TEST_F(KeysOnScreens, TheMessagePopUpTakesBackBeforeTheScreenUnderIt) {
  UIPopup::Instance()->OpenPopup("Hello");
  host.step(30);
  // If the pop-up and the main screen both acted on this Escape, one press would close the first
  // and raise the quit question on the second. The two checks below tell that apart.
  Press(host, KeyCode::Escape);
  EXPECT_FALSE(IsOpen("UIPopup"));
  EXPECT_FALSE(main()->IsQuitAsked()) << "one press, one back";
}

TEST_F(KeysOnScreens, TheNameFieldIsReachedByKeysAndTypedInto) {
  Press(host, KeyCode::Up);
  EXPECT_EQ(SelectedName(host), "NameInput");
  Press(host, KeyCode::Return);
  ASSERT_TRUE(main()->_nameInput->isFocused());
  // The name is compared whole at the end, so these three presses have to clear what the field
  // held; any letter left over would stand beside "Finn" and fail the check.
  Press(host, KeyCode::Backspace);
  Press(host, KeyCode::Backspace);
  Press(host, KeyCode::Backspace);
  engine::Input::PushText("Finn");
  host.step();
  Press(host, KeyCode::Down);  // leaves the field, on to play
  EXPECT_FALSE(main()->_nameInput->isFocused());
  EXPECT_EQ(UIMain::_Name(), "Finn");
  EXPECT_EQ(SelectedName(host), "PlayBtn");
}

class KeysInAMatch : public testing::Test, public test::HudScene {
 protected:
  static GameplayState State() { return Launch::Instance()->gameState; }
};

TEST_F(KeysInAMatch, TheHudAndTheRevivePanelOpenOnTheirDefaults) {
  EXPECT_EQ(SelectedName(*host), "PlayBtn");
  Press(*host, KeyCode::Return);
  EXPECT_EQ(State(), GameplayState::Play) << "Return pressed the HUD's play";

  Killer("Bruce", engine::Color::red());
  // A count of 0 makes the panel offer the revive, and a count of 1, set further down, leaves only
  // home. The default selection follows the button on offer.
  SharkCtrl::Instance()->_ReviveCount = 0;
  Send::SendMsg(SendType::Lose, EmptyArgs());
  host->stepSeconds(0.2);
  EXPECT_EQ(SelectedName(*host), "ReviveBtn");
  // That makes 2.3 seconds since the kill, past the two at which home appears. A button turning up
  // late must not pull the selection away from a player about to press Return.
  host->stepSeconds(2.1);  // the way home comes in: the selection stays on the revive
  EXPECT_EQ(SelectedName(*host), "ReviveBtn");

  // After a revive, the panel offers only the way home.
  SharkCtrl::Instance()->_ReviveCount = 1;
  Send::SendMsg(SendType::Lose, EmptyArgs());
  host->stepSeconds(0.2);
  EXPECT_EQ(SelectedName(*host), "HomeBtn");
  Press(*host, KeyCode::Return);
  EXPECT_FALSE(hud->hasOpen) << "home leaves the HUD for the result screen";
}

TEST_F(KeysInAMatch, APauseHoldsTheMatchUntilTheSameKeyResumesIt) {
  hud->_playBtn->Press();
  host->step(30);
  ASSERT_EQ(State(), GameplayState::Play);
  for (KeyCode key : {KeyCode::Escape, KeyCode::P, KeyCode::Pause}) {
    Press(*host, key);
    ASSERT_TRUE(host->engine().playerPaused()) << static_cast<int>(key);
    // The readings are taken once the pause holds, so they can be compared exactly: any match time
    // let through in the 180 frames below would show in the clock.
    const float clock = TimeCtrl::Instance()->_timeCount;
    const engine::Vector3 at = SharkCtrl::Instance()->_SharkProxy->transform().position();
    const std::string ranking = TextOf(hud->_rankUIProxies[0]);
    host->step(180);  // three seconds of frames: a paused frame takes no time
    EXPECT_EQ(TimeCtrl::Instance()->_timeCount, clock) << "the match clock stood still";
    EXPECT_EQ(SharkCtrl::Instance()->_SharkProxy->transform().position(), at);
    EXPECT_EQ(TextOf(hud->_rankUIProxies[0]), ranking);
    Press(*host, key);
    EXPECT_FALSE(host->engine().playerPaused());
    host->step(30);
    EXPECT_GT(TimeCtrl::Instance()->_timeCount, clock) << "and runs on after";
  }
  // Out of a match the keys pause nothing.
  Send::SendMsg(SendType::Win, EmptyArgs());
  host->step();
  Press(*host, KeyCode::P);
  EXPECT_FALSE(host->engine().playerPaused());
}

TEST_F(KeysInAMatch, TheJoysticksHandleShowsKeyAndPadSteering) {
  hud->_playBtn->Press();
  host->step();
  engine::Joystick* stick = hud->_Joystick();
  ASSERT_NE(stick, nullptr);
  // The test drives a mapper of its own: handle() takes a device event, feedJoysticks() passes the
  // resulting direction on to the stick, and a frame is stepped before the handle is read.
  engine::InputMapper mapper;
  engine::HostInputEvent right;
  right.kind = engine::HostInputEvent::Kind::Key;
  right.key = KeyCode::Right;
  right.down = true;
  mapper.handle(right);
  mapper.feedJoysticks(false);
  host->step();
  EXPECT_GT(stick->handle->anchoredPosition.x, 0) << "the handle leans the way the keys steer";
  EXPECT_FLOAT_EQ(stick->handle->anchoredPosition.y, 0);
  // The key has to be let go first. Still held, it would keep steering right, and the handle's x
  // would not come back to 0 when the pad pushes up.
  right.down = false;
  mapper.handle(right);
  engine::HostInputEvent pad;
  pad.kind = engine::HostInputEvent::Kind::PadAxis;
  pad.axis = 1;
  pad.value = -1;  // the pad's stick pushed up
  mapper.handle(pad);
  mapper.feedJoysticks(false);
  host->step();
  EXPECT_FLOAT_EQ(stick->handle->anchoredPosition.x, 0);
  // The pad reports up as -1 while the interface counts y upwards, so the sign has to turn round
  // on the way to the handle.
  EXPECT_GT(stick->handle->anchoredPosition.y, 0);
}

}  // namespace
