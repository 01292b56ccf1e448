// A notched phone: the main screen, the HUD and the revive panel keep their labels and controls
// inside the screen's safe part, with the insets such a phone reports (in pixels at 3x).
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/shell/Send.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "ScreenSceneFixture.h"

namespace {

constexpr int kWidth = 1170, kHeight = 2532;
constexpr engine::Screen::Insets kNotch{0, 141, 0, 102};  // a notch above, the home bar below

class SafeAreaTest : public test::ScreenSceneFixture {
 protected:
  SafeAreaTest() {
    engine::Screen::SetSize(kWidth, kHeight);
    engine::Screen::SetSafeInsets(kNotch);
    FillRanking(4);
  }
  ~SafeAreaTest() override {
    engine::Screen::SetSafeInsets({});
    engine::Screen::SetSize(1280, 720);
  }

  // Every visible label and control of the open windows, against the safe rectangle (y up).
  void Check(const std::string& state) {
    host.stepSeconds(1.0);  // opening animations and slides are over
    std::vector<engine::Canvas*> canvases;
    host.engine().eventSystem().screenCanvases(canvases);
    int checked = 0;
    for (engine::Canvas* canvas : canvases) {
      if (canvas->isActiveAndEnabled() && canvas->visibleInHierarchy()) Walk(canvas->transform(), state, checked);
    }
    EXPECT_GT(checked, 3) << state;
  }

  void Walk(const engine::Transform& t, const std::string& state, int& checked) {
    if (!t.gameObject().activeInHierarchy()) return;
    auto* rect = dynamic_cast<const engine::RectTransform*>(&t);
    bool counts = false;
    for (const auto& c : t.gameObject().components()) {
      auto* text = dynamic_cast<const engine::Text*>(c.get());
      if ((text && text->enabled() && !text->text.empty()) || dynamic_cast<const engine::Selectable*>(c.get()) ||
          dynamic_cast<const engine::Joystick*>(c.get())) {
        counts = true;
      }
    }
    // The rivals' markers point from the shark to the edges of the world's view on purpose.
    if (t.gameObject().name == "MarkerLayer") return;
    if (rect && counts) {
      ++checked;
      const auto corners = rect->worldCorners();
      for (const auto& p : corners) {
        const std::string what = t.gameObject().name + " in " + state;
        EXPECT_GE(p.y, kNotch.bottom - 1) << what << " reaches into the home bar";
        EXPECT_LE(p.y, kHeight - kNotch.top + 1) << what << " reaches under the notch";
      }
    }
    for (const engine::Transform* child : t.children()) Walk(*child, state, checked);
  }
};

TEST_F(SafeAreaTest, TheScreensStayClearOfTheNotchAndTheHomeBar) {
  Check("main");
  UIMain::Instance()->SettingBtn();
  Check("main with the settings open");

  WindowMgr::Instance().CloseWindow<UIMain>();
  WindowMgr::Instance().OpenWindow<UIIngame>();
  UIIngame::Instance()->UpdateRank();
  Check("the HUD");

  engine::GameObject* killer = host.scene().createGameObject("Killer");
  auto* record = killer->addComponent<SharkStatistics>();
  record->_Name = "Bruce";
  killer->addComponent<AIProxy>()->_statictis = record;
  AICtrl::Instance()->_AIKillPlayer = killer->getComponent<AIProxy>();
  Send::SendMsg(SendType::Lose, EmptyArgs());
  Check("the revive panel");
}

TEST(SafeInsets, NonsenseLeavesAScreenToPlayOn) {
  engine::Screen::SetSize(1000, 2000);
  struct Case {
    engine::Screen::Insets given;
    int safeWidth, safeHeight;
  } cases[] = {
      {{0, 141, 0, 102}, 1000, 1757},
      {{-50, -1, 0, 0}, 1000, 2000},
      {{900, 0, 900, 0}, 500, 2000},  // at most half the screen goes
      {{0, 5000, 0, 0}, 1000, 1000},
  };
  for (const Case& c : cases) {
    engine::Screen::SetSafeInsets(c.given);
    EXPECT_EQ(engine::Screen::safeWidth(), c.safeWidth);
    EXPECT_EQ(engine::Screen::safeHeight(), c.safeHeight);
  }
  engine::Screen::SetSafeInsets({});
  engine::Screen::SetSize(1280, 720);
}

}  // namespace
