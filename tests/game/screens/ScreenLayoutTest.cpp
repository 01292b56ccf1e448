// Every window of the game opened offscreen at a landscape screen, an old 4:3 one and a portrait
// phone, in the states a match shows: no label runs out of its rectangle or off the screen, and
// no two controls a player can press cover each other. SHARK_LAYOUT_PNG=DIR writes each state
// as a picture for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/OffscreenView.h"
#include "engine/render/TextCache.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/RevivePanelProxy.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/screens/UIWin.h"
#include "game/data/RefLanguage.h"
#include "game/shell/Launch.h"
#include "sdk/mediation/AdOverlay.h"
#include "game/shell/LocalSave.h"
#include "game/shell/Send.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/screens/ScreenSceneFixture.h"

namespace {

using engine::PixelRect;

// Puts the game's windows into their states one after another, renders each at the parameter's
// screen size and measures the result in target pixels. The fixture fills the ranking with long
// names, OnlyOpen brings up one window, and Check lets it settle, renders it and walks its
// canvases. Walk tests labels as it meets them and gathers the controls, which Check then compares
// pair by pair. Screen size is shared by the whole process, so the fixture sets it at the start
// and puts it back at the end.
struct Size {
  int width, height;
};

// A press area in target pixels, with what it belongs to.
struct Control {
  PixelRect rect;
  const engine::Transform* transform;
};

// Strict comparisons, so rectangles that only share an edge do not overlap: one from x 0 with
// width 10 and one starting at x 10 fail the test 10 < 10.
bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The distance between two rectangles' nearest edges (0 when they touch or overlap).
int Gap(const PixelRect& a, const PixelRect& b) {
  const int dx = std::max({0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
  const int dy = std::max({0, b.y - (a.y + a.height), a.y - (b.y + b.height)});
  return std::max(dx, dy);
}

// World corners count y upward while pixel rectangles count it downward, so the top edge is the
// screen height less the largest y. On a screen 720 high, a rectangle from y 600 to 700 comes out
// at y 20 with height 100. Taking the least and greatest of the corners gives the enclosing box
// even when the rectangle is turned.
PixelRect PixelsOf(const engine::RectTransform& rect, int screenHeight) {
  auto c = rect.worldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {static_cast<int>(x0), screenHeight - static_cast<int>(y1), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

class ScreenLayoutTest : public test::ScreenSceneFixture, public testing::WithParamInterface<Size> {
 protected:
  // The base fixture has already built the scene and stepped one frame by the time the size is set
  // here.
  ScreenLayoutTest() : view(GetParam().width, GetParam().height) {
    engine::Screen::SetSize(GetParam().width, GetParam().height);
    // Names as long as the name field takes, in Chinese and with emoji.
    LocalSave::SetString("name_key", "ABCDEFGHIJKLMNOP");
    // Place 4 counts from 0, so the player is fifth and the other six records use up the six names
    // below exactly.
    FillRanking(4);
    const char* names[] = {"WWWWWWWWWWWWWWWW", "\u5927\u767d\u9ca8\u9c7c\u738b\u8005\u5927\u767d\u9ca8\u9c7c\u738b\u8005",
                           "Shark\U0001F988\U0001F988Attack!!", "MMMMMMMMMMMMMMMM", "Tiger", "Reef"};
    int ai = 0;
    for (auto& record : RankCtrl::Instance()->_Statistics) {
      record->_Name = record.get() == RankCtrl::Instance()->_PlayerStatistic.get() ? "ABCDEFGHIJKLMNOP" : names[ai++];
      // ai has already moved on for a rival, so the rivals get 99000 down to 94000. The player
      // does not advance it and gets 96000, level with the fourth rival.
      record->_Point = 100000 - 1000 * ai;
    }
  }
  // Screen outlives the fixture, so later tests would otherwise inherit this parameter's size.
  ~ScreenLayoutTest() override { engine::Screen::SetSize(1280, 720); }

  // Closes the other open windows before opening the wanted one, so a state never carries controls
  // over from the state before.
  static void OnlyOpen(const std::string& window) {
    for (auto& [name, w] : WindowMgr::Instance().allList) {
      if (w && w->hasOpen && name != window) WindowMgr::Instance().CloseWindow(name);
    }
    WindowMgr::Instance().OpenWindow(window);
  }

  // Renders the current screen and checks every visible label and control of the open windows.
  void Check(const std::string& state) {
    host.stepSeconds(1.0);  // opening animations and slides are over
    view.render(host.engine().eventSystem());
    const Size size = GetParam();
    const std::string where = state + " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
    if (const char* pngDir = std::getenv("SHARK_LAYOUT_PNG")) {
      std::vector<uint8_t> pixels;
      if (view.readPixels(pixels)) {
        engine::SavePng(std::string(pngDir) + "/" + state + "-" + std::to_string(size.width) + "x" +
                            std::to_string(size.height) + ".png",
                        pixels, size.width, size.height);
      }
    }
    std::vector<Control> controls;
    std::vector<engine::Canvas*> canvases;
    host.engine().eventSystem().screenCanvases(canvases);  // in drawing order
    for (engine::Canvas* canvas : canvases) {
      if (canvas->isActiveAndEnabled() && canvas->visibleInHierarchy()) Walk(canvas->transform(), where, controls);
    }
    // A phone's page (these sizes are its CSS pixels): a finger needs 44 across a control and 8
    // between two, or it presses the neighbour.
    const bool phone = std::min(size.width, size.height) <= 500;
    for (size_t i = 0; i < controls.size(); ++i) {
      const auto* a = controls[i].transform;
      if (phone) {
        EXPECT_GE(controls[i].rect.width, 44) << a->gameObject().name << " is too narrow for a finger in " << where;
        EXPECT_GE(controls[i].rect.height, 44) << a->gameObject().name << " is too low for a finger in " << where;
      }
      for (size_t j = 0; j < i; ++j) {
        const auto* b = controls[j].transform;
        if (a->isChildOf(b) || b->isChildOf(a)) continue;
        EXPECT_FALSE(Overlap(controls[i].rect, controls[j].rect))
            << a->gameObject().name << " covers " << b->gameObject().name << " in " << where;
        if (phone) {
          EXPECT_GE(Gap(controls[i].rect, controls[j].rect), 8)
              << a->gameObject().name << " stands too close to " << b->gameObject().name << " in " << where;
        }
      }
    }
  }

  void Walk(const engine::Transform& t, const std::string& where, std::vector<Control>& controls) {
    if (!t.gameObject().activeInHierarchy()) return;
    const int h = GetParam().height;
    for (const auto& c : t.gameObject().components()) {
      if (auto* text = dynamic_cast<const engine::Text*>(c.get()); text && text->enabled() && !text->text.empty()) {
        const engine::UIRenderer::TextLayout laid = view.ui().layoutText(*text);
        if (!laid.image) continue;
        const std::string what = "\"" + text->text + "\" (" + t.gameObject().name + ") in " + where;
        EXPECT_LE(laid.image->width, laid.box.width + 1) << what;
        if (text->maxLines == 0) {
          EXPECT_LE(laid.image->height, laid.box.height + 1) << what;
        } else {
          ExpectWhole(*text, where);
        }
        EXPECT_GE(laid.box.x, -1) << what << " starts off the screen";
        EXPECT_LE(laid.box.x + laid.box.width, GetParam().width + 1) << what << " ends off the screen";
      }
      auto* rect = dynamic_cast<const engine::RectTransform*>(&t);
      if (!rect) continue;
      // A panel over the whole screen that takes the presses: what was drawn before is behind it.
      if (auto* image = dynamic_cast<const engine::Image*>(c.get()); image && image->enabled() && image->raycastTarget) {
        const PixelRect r = PixelsOf(*rect, h);
        if (r.x <= 0 && r.y <= 0 && r.x + r.width >= GetParam().width && r.y + r.height >= h) controls.clear();
      }
      const auto* button = dynamic_cast<const engine::Selectable*>(c.get());
      // What a pointer could press: a button a folded panel's mask hides is not a target.
      const bool pressable = (button && host.engine().eventSystem().reachable(*button)) ||
                             dynamic_cast<const engine::Joystick*>(c.get());
      if (pressable) controls.push_back({PixelsOf(*rect, h), &t});
    }
    for (const engine::Transform* child : t.children()) Walk(*child, where, controls);
  }

  // A label drawn whole and all of it on the screen; where it is drawn, in target pixels.
  PixelRect ExpectWhole(const engine::Text& text, const std::string& where) {
    const engine::UIRenderer::TextLayout laid = view.ui().layoutText(text);
    const std::string what = "\"" + text.text + "\" in " + where;
    EXPECT_NE(laid.image, nullptr) << what;
    if (!laid.image) return {};
    EXPECT_FALSE(laid.image->cut) << what << " is cut short";
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    const int left = laid.box.x + (laid.box.width - laid.image->width) * column / 2;
    const int top = laid.box.y + (laid.box.height - laid.image->height) * row / 2;
    EXPECT_GE(left, -1) << what << " starts off the screen";
    EXPECT_LE(left + laid.image->width, GetParam().width + 1) << what << " ends off the screen";
    EXPECT_GE(top, -1) << what << " rises off the screen";
    EXPECT_LE(top + laid.image->height, GetParam().height + 1) << what << " sinks off the screen";
    return {left, top, laid.image->width, laid.image->height};
  }

  engine::OffscreenView view;
};

// While the song loads, the overlay hides the main screen: the name typed in its field does
// not show through.
TEST_P(ScreenLayoutTest, TheLoadingOverlayHidesTheNameBehindIt) {
  ASSERT_TRUE(view.text().hasFont()) << "DejaVu Sans (fonts-dejavu-core) is needed for layout tests";
  OnlyOpen("UIMain");
  UIMain* main = UIMain::Instance();
  ASSERT_NE(main->_loadingPanel.get(), nullptr);
  ASSERT_NE(main->_nameInput.get(), nullptr);
  main->_loadingPanel->gameObject().setActive(true);
  auto frame = [&](const std::string& name) {
    main->_nameInput->setText(name);
    host.stepSeconds(1.0);
    view.render(host.engine().eventSystem());
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(view.readPixels(pixels));
    return pixels;
  };
  const std::vector<uint8_t> named = frame("WWWWWWWW"), unnamed = frame("");
  ASSERT_EQ(named.size(), unnamed.size());
  size_t differ = 0;
  for (size_t i = 0; i < named.size(); ++i) differ += named[i] != unnamed[i];
  EXPECT_EQ(differ, 0u) << "bytes of the frame that change with the name behind the overlay";
  main->_loadingPanel->gameObject().setActive(false);
}

// A clock-out at every place, a loss, and the ad overlay of both kinds: each title reads whole
// on the screen, and the place the result names is in it.
TEST_P(ScreenLayoutTest, ResultAndAdTitlesAreNeverCut) {
  ASSERT_TRUE(view.text().hasFont()) << "DejaVu Sans (fonts-dejavu-core) is needed for layout tests";
  Launch::Instance()->gameState = GameplayState::Win;
  for (int place = 1; place <= 7; ++place) {
    FillRanking(place - 1);
    WindowMgr::Instance().CloseWindow("UIWin");  // the title is made as the window opens
    OnlyOpen("UIWin");
    const std::string where = "the result at place " + std::to_string(place);
    Check(where);
    engine::Text* title = UIWin::Instance()->_titleTxt.get();
    ASSERT_NE(title, nullptr);
    if (place > 1) {
      const std::string placeLabel = RefLanguage::GetValue(RankUIProxy::order[static_cast<size_t>(place - 1)]);
      EXPECT_NE(title->text.find(placeLabel), std::string::npos) << title->text;
    }
    const PixelRect drawn = ExpectWhole(*title, where);
    engine::Transform* board = UIWin::Instance()->transform().find("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(Overlap(drawn, PixelsOf(*dynamic_cast<engine::RectTransform*>(board), GetParam().height)))
        << "the board covers \"" << title->text << "\" in " << where;
  }
  // Eaten, and home from the revive panel.
  Launch::Instance()->gameState = GameplayState::Lose;
  WindowMgr::Instance().CloseWindow("UIWin");
  OnlyOpen("UIWin");
  Check("the result after a loss");
  ExpectWhole(*UIWin::Instance()->_titleTxt.get(), "the result after a loss");
  Launch::Instance()->gameState = GameplayState::Init;

  for (auto kind : {sdk::mediation::AdKind::Interstitial, sdk::mediation::AdKind::RewardedVideo}) {
    sdk::mediation::ShowingAd ad;
    ad.kind = kind;
    ad.openedAt = engine::Time::unscaledTime();
    ad.length = 15;
    // Shown as the stand-in shows it each frame while its ad plays (stepping would take it down).
    sdk::mediation::AdOverlay::Show(ad);
    const std::string where = kind == sdk::mediation::AdKind::RewardedVideo ? "the rewarded video" : "the interstitial";
    engine::GameObject* root = host.scene().find("AdOverlay");
    ASSERT_NE(root, nullptr);
    auto* overlay = root->getComponent<sdk::mediation::AdOverlay>();
    ASSERT_NE(overlay, nullptr);
    for (engine::Text* label : {overlay->title.get(), overlay->countdown.get()}) {
      ASSERT_NE(label, nullptr);
      ExpectWhole(*label, where);
    }
  }
  sdk::mediation::AdOverlay::Show(std::nullopt);
}

TEST_P(ScreenLayoutTest, EveryWindowKeepsItsTextInsideAndItsControlsApart) {
  ASSERT_TRUE(view.text().hasFont()) << "DejaVu Sans (fonts-dejavu-core) is needed for layout tests";
  OnlyOpen("UIMain");
  Check("main");
  UIMain::Instance()->SettingBtn();
  Check("main-settings");
  UIMain::Instance()->ErrorDlSong();
  Check("main-download-error");

  OnlyOpen("UIIngame");
  UIIngame* hud = UIIngame::Instance();
  hud->UpdateRank();
  // Every rival's marker shown, with the long names.
  int k = 0;
  for (engine::Transform* child : hud->MarkerParent().children()) {
    if (auto* marker = child->gameObject().getComponent<NameAIUIProxy>()) {
      child->gameObject().setActive(true);
      // The index cycles through the first four records, so a fifth marker takes the first name
      // again and any number of markers is served.
      marker->Init(engine::Color::white(), RankCtrl::Instance()->_Statistics[static_cast<size_t>(k++ % 4)]->_Name);
    }
  }
  // With no marker found the loop would do nothing and the check of the HUD would pass without the
  // names it is meant to measure.
  EXPECT_GT(k, 0) << "the match's rivals have their markers in the HUD";
  Check("hud");
  hud->PlayOnClick();
  hud->ShowPrepareHalfTime();
  hud->Show30sRemain();
  hud->Set3sRemaining(3);
  host.stepSeconds(0.5);
  Check("hud-notices");
  // The thirty-seconds notice leaves every rank row readable, the player's own row too.
  const PixelRect notice = PixelsOf(*hud->_30sRemainPanel, GetParam().height);
  // A copy, so that the player's row can be added without changing the HUD's own list.
  std::vector<engine::Weak<RankUIProxy>> rows = hud->_rankUIProxies;
  rows.push_back(hud->_PlayerRankProxies);
  for (const auto& row : rows) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&row->transform());
    EXPECT_FALSE(Overlap(notice, PixelsOf(*rect, GetParam().height))) << row->gameObject().name;
  }

  engine::GameObject* killer = host.scene().createGameObject("Killer");
  auto* record = killer->addComponent<SharkStatistics>();
  record->_Name = "WWWWWWWWWWWWWWWW";
  killer->addComponent<AIProxy>()->_statictis = record;
  // The killer has to be set before Lose is sent, since the revive panel shows that shark's name.
  AICtrl::Instance()->_AIKillPlayer = killer->getComponent<AIProxy>();
  Send::SendMsg(SendType::Lose, EmptyArgs());
  host.stepSeconds(2.5);  // the way home has come in too
  Check("revive");

  for (const char* window : {"UIWin", "UILose", "UILoading", "UIPopup", "UISkin", "UIName", "UISetting"}) {
    OnlyOpen(window);
    Check(window);
  }

  // A modal window over the main screen: its mask covers the whole screen behind it.
  OnlyOpen("UIMain");
  // Opened directly and not through OnlyOpen, which would close the main screen that has to stay
  // beneath.
  WindowMgr::Instance().OpenWindow("UIPopup");
  // The popup's buttons may lie over those of the main screen only because a full-screen image
  // that takes presses empties the list between them.
  Check("popup-over-main");
  engine::GameObject* mask = Window("UIPopup")->mask.get();
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->activeInHierarchy());
  auto* maskRect = dynamic_cast<engine::RectTransform*>(&mask->transform());
  ASSERT_NE(maskRect, nullptr);
  const PixelRect covered = PixelsOf(*maskRect, GetParam().height);
  // The mask may reach past the screen but must not fall short of it on any side.
  EXPECT_LE(covered.x, 0);
  EXPECT_LE(covered.y, 0);
  EXPECT_GE(covered.x + covered.width, GetParam().width);
  EXPECT_GE(covered.y + covered.height, GetParam().height);
}

// The HUD's two columns on screens down to a narrow phone's (390x844 is narrower than 9:16).
using HudColumnsTest = ScreenLayoutTest;

TEST_P(HudColumnsTest, TheRankingStandsClearOfTheClockAndTheKills) {
  OnlyOpen("UIIngame");
  UIIngame* hud = UIIngame::Instance();
  hud->UpdateRank();
  host.stepSeconds(1.0);  // the columns have slid in
  const int h = GetParam().height;
  // Every element of one column is held against every element of the other; overlaps within a
  // column are not looked for here.
  for (const auto& right : hud->_rightRect) {
    for (const auto& left : hud->_leftRect) {
      EXPECT_FALSE(Overlap(PixelsOf(*right, h), PixelsOf(*left, h)))
          << right->gameObject().name << " covers " << left->gameObject().name;
    }
  }
}

// The alias shares the fixture, but the suite has a name of its own and so its own sizes: 360x800
// runs only here, 800x600 only in the suite below.
INSTANTIATE_TEST_SUITE_P(Screens, HudColumnsTest,
                         testing::Values(Size{1280, 720}, Size{1080, 1920}, Size{390, 844}, Size{360, 800}),
                         [](const auto& param) {
                           // GoogleTest wants unique names of letters, digits and underscores,
                           // which a form like 1280x720 meets.
                           return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         testing::Values(Size{1280, 720}, Size{800, 600}, Size{1080, 1920}, Size{390, 844},
                                         Size{360, 640}),
                         [](const auto& param) {
                           return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

}  // namespace
