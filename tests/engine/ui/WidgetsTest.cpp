#include <cmath>
#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// A screen canvas on a 1280x720 screen: canvas units are 1920x1080 scaled by 2/3.
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    Screen::SetSize(1280, 720);
    canvasObject = host.scene().createGameObject("Canvas");
    canvasObject->addComponent<RectTransform>();
    canvas = canvasObject->addComponent<Canvas>();
  }

  RectTransform* addRect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = host.scene().createGameObject(name, parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }

  Button* addButton(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, int* clicks) {
    RectTransform* rt = addRect(name, parent, pos, size);
    rt->gameObject().addComponent<Image>();
    auto* b = rt->gameObject().addComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  // Screen pixels of a canvas point given in 1920x1080 units from the centre.
  static Vector2 Screen(Vector2 canvasFromCentre) { return Vector2{640, 360} + canvasFromCentre * (2.0f / 3.0f); }

  void tap(Vector2 screen, int id = 0) {
    Input::PushPointer({PointerEvent::Type::Down, id, screen});
    Input::PushPointer({PointerEvent::Type::Up, id, screen});
    host.step();
  }

  test::TestHost host;
  GameObject* canvasObject;
  Canvas* canvas;
};

TEST_F(UiTest, AMinimumWidthScalesByWidthOnlyOnScreensNarrowerThanIt) {
  canvas->minWidth = 1080;
  struct Case {
    int width, height;
    float canvasWidth;  // the screen's width in canvas units
  } cases[] = {
      {1280, 720, 1920},    // landscape: the blend of both ratios, as without a minimum
      {1080, 1920, 1080},   // 9:16 gives exactly the minimum
      {390, 844, 1080},     // a narrower phone keeps it instead of 979
      {360, 800, 1080},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.width, c.height);
    EXPECT_NEAR(canvas->screenSizeInCanvasUnits().x, c.canvasWidth, 0.5f) << c.width << "x" << c.height;
  }
  canvas->minWidth = 0;
  EXPECT_NEAR(canvas->screenSizeInCanvasUnits().x, 360 / std::sqrt((360.f / 1920) * (800.f / 1080)), 0.5f);
  Screen::SetSize(1280, 720);
}

TEST_F(UiTest, RootCanvasFillsTheScreenInReferenceUnits) {
  auto& rt = static_cast<RectTransform&>(canvasObject->transform());
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(rt.rect().width, 1920, 0.01f);
  EXPECT_NEAR(rt.rect().height, 1080, 0.01f);
  auto corners = rt.worldCorners();
  EXPECT_NEAR(corners[0].x, 0, 0.01f);
  EXPECT_NEAR(corners[0].y, 0, 0.01f);
  EXPECT_NEAR(corners[2].x, 1280, 0.01f);
  EXPECT_NEAR(corners[2].y, 720, 0.01f);
}

TEST_F(UiTest, AnchorsPivotAndSizeDeltaPlaceARectangle) {
  // Stretched across the top edge, 100 units tall, pivot at its top.
  RectTransform* bar = addRect("Bar", &canvasObject->transform(), {0, 0}, {-40, 100});
  bar->anchorMin = {0, 1};
  bar->anchorMax = {1, 1};
  bar->pivot = {0.5f, 1};
  EXPECT_NEAR(bar->rect().width, 1880, 0.01f);
  EXPECT_NEAR(bar->rect().height, 100, 0.01f);
  Vector3 local = bar->localPosition();
  EXPECT_NEAR(local.x, 0, 0.01f);
  EXPECT_NEAR(local.y, 540, 0.01f);  // the top edge of a 1080-tall canvas around its centre

  // A child anchored at the bar's bottom-left corner.
  RectTransform* icon = addRect("Icon", bar, {10, 10}, {50, 50});
  icon->anchorMin = icon->anchorMax = {0, 0};
  icon->pivot = {0, 0};
  Vector2 screenMin = icon->worldCorners()[0].xy();
  // bar spans x in [-940, 940], y in [440, 540] around the canvas centre
  Vector2 expected = Screen({-940 + 10, 440 + 10});
  EXPECT_NEAR(screenMin.x, expected.x, 0.01f);
  EXPECT_NEAR(screenMin.y, expected.y, 0.01f);

  // Setting the local position moves the anchored position by the same amount.
  icon->setLocalPosition(icon->localPosition() + Vector3{5, -5, 0});
  EXPECT_EQ(icon->anchoredPosition, (Vector2{15, 5}));
}

TEST_F(UiTest, ALayoutChangeShowsInTheNextQuery) {
  // Each query works a rectangle out once and keeps it only until it returns.
  RectTransform* bar = addRect("Bar", &canvasObject->transform(), {0, 0}, {-40, 100});
  bar->anchorMin = {0, 1};
  bar->anchorMax = {1, 1};
  RectTransform* icon = addRect("Icon", bar, {10, 0}, {50, 50});
  icon->anchorMin = icon->anchorMax = {0, 0.5f};
  const float before = icon->position().x;
  bar->sizeDelta.x += 60;  // 60 units wider: its left edge, and the icon, 30 units further left
  EXPECT_NEAR(icon->position().x, before - 30 * (2.0f / 3.0f), 0.01f);
  EXPECT_NEAR(icon->transformPoint({0, 0, 0}).x, before - 20, 0.01f);

  EXPECT_NEAR(icon->position().y, 720, 0.01f);  // the bar's middle lies on the top edge
  Screen::SetSize(1920, 1080);  // one pixel per unit
  EXPECT_NEAR(icon->position().y, 1080, 0.01f);
  icon->setPosition({100, 200, 0});
  EXPECT_NEAR(icon->position().x, 100, 0.01f);
  EXPECT_NEAR(icon->position().y, 200, 0.01f);
  Screen::SetSize(1280, 720);
}

TEST_F(UiTest, ATapClicksTheTopmostButtonOnly) {
  int under = 0, over = 0;
  addButton("Under", &canvasObject->transform(), {0, 0}, {400, 400}, &under);
  addButton("Over", &canvasObject->transform(), {100, 0}, {200, 200}, &over);  // later sibling: on top
  host.step();
  tap(Screen({100, 0}));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  tap(Screen({-150, 0}));  // only the lower button is there
  EXPECT_EQ(under, 1);
  tap(Screen({900, 500}));  // nothing
  EXPECT_EQ(under + over, 2);
}

TEST_F(UiTest, ReleaseAwayFromTheButtonIsNoClick) {
  int clicks = 0;
  addButton("B", &canvasObject->transform(), {0, 0}, {200, 200}, &clicks);
  host.step();
  Input::PushPointer({PointerEvent::Type::Down, 0, Screen({0, 0})});
  Input::PushPointer({PointerEvent::Type::Move, 0, Screen({500, 0})});
  Input::PushPointer({PointerEvent::Type::Up, 0, Screen({500, 0})});
  host.step();
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, WhatBlocksOrDisablesAPress) {
  struct Case {
    const char* what;
    std::function<void(Button&, CanvasGroup&, Canvas&)> change;
    int clicks;
  };
  const Case cases[] = {
      {"nothing", [](Button&, CanvasGroup&, Canvas&) {}, 1},
      {"button not interactable", [](Button& b, CanvasGroup&, Canvas&) { b.interactable = false; }, 0},
      {"group not interactable", [](Button&, CanvasGroup& g, Canvas&) { g.interactable = false; }, 0},
      {"group lets presses through", [](Button&, CanvasGroup& g, Canvas&) { g.blocksRaycasts = false; }, 0},
      {"window canvas disabled", [](Button&, CanvasGroup&, Canvas& c) { c.setEnabled(false); }, 0},
      {"button object inactive", [](Button& b, CanvasGroup&, Canvas&) { b.gameObject().setActive(false); }, 0},
  };
  for (const Case& c : cases) {
    RectTransform* window = addRect("Window", &canvasObject->transform(), {0, 0}, {600, 600});
    auto* group = window->gameObject().addComponent<CanvasGroup>();
    auto* windowCanvas = window->gameObject().addComponent<Canvas>();
    int clicks = 0;
    Button* b = addButton("B", window, {0, 0}, {200, 200}, &clicks);
    host.step();
    c.change(*b, *group, *windowCanvas);
    tap(Screen({0, 0}));
    EXPECT_EQ(clicks, c.clicks) << c.what;
    Destroy(&window->gameObject());
    host.step();
  }
}

TEST_F(UiTest, AMaskedPanelClipsPressesToItsRectangle) {
  // A folded panel 120 tall with a button hanging out below its edge.
  RectTransform* panel = addRect("Panel", &canvasObject->transform(), {0, 0}, {200, 120});
  panel->gameObject().addComponent<RectMask>();
  int clicks = 0;
  addButton("Inside", panel, {0, 0}, {100, 100}, &clicks);
  int hidden = 0;
  addButton("Below", panel, {0, -200}, {100, 100}, &hidden);
  host.step();
  tap(Screen({0, 0}));
  tap(Screen({0, -200}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(hidden, 0);
  panel->sizeDelta = {200, 600};  // unfolded: the button is inside now
  tap(Screen({0, -200}));
  EXPECT_EQ(hidden, 1);
}

TEST_F(UiTest, JoystickFollowsTheDragWithinItsRadiusAndReturnsOnRelease) {
  RectTransform* bg = addRect("Joystick", &canvasObject->transform(), {-600, -300}, {300, 300});
  bg->gameObject().addComponent<Image>();
  RectTransform* knob = addRect("Handle", bg, {0, 0}, {100, 100});
  auto* stick = bg->gameObject().addComponent<Joystick>();
  stick->handle = knob;
  stick->deadZone = 0.1f;
  host.step();

  Input::PushPointer({PointerEvent::Type::Down, 3, Screen({-600, -300})});
  Input::PushPointer({PointerEvent::Type::Move, 3, Screen({-600 + 75, -300})});  // half the radius right
  host.step();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-4f);
  EXPECT_NEAR(knob->anchoredPosition.x, 75, 0.01f);

  Input::PushPointer({PointerEvent::Type::Move, 3, Screen({-600, -300 + 1000})});  // far above: clamped
  host.step();
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
  EXPECT_NEAR(stick->Direction().magnitude(), 1.0f, 1e-4f);

  Input::PushPointer({PointerEvent::Type::Move, 3, Screen({-600 + 7, -300})});  // inside the dead zone
  host.step();
  EXPECT_EQ(stick->Direction(), Vector2{});

  Input::PushPointer({PointerEvent::Type::Move, 3, Screen({-600 - 150, -300})});
  Input::PushPointer({PointerEvent::Type::Up, 3, Screen({-600 - 150, -300})});
  host.step();
  EXPECT_EQ(stick->Direction(), Vector2{});
  EXPECT_EQ(knob->anchoredPosition, Vector2{});
  EXPECT_FALSE(stick->isHeld());

  stick->SetExternalInput({-3, 0});  // keys or a gamepad, clamped to the unit circle
  EXPECT_NEAR(stick->Horizontal(), -1.0f, 1e-5f);
}

TEST_F(UiTest, InputFieldTakesTypedTextAtTheCaret) {
  RectTransform* rt = addRect("Name", &canvasObject->transform(), {0, 0}, {400, 80});
  rt->gameObject().addComponent<Image>();
  RectTransform* labelRt = addRect("Text", rt, {0, 0}, {400, 80});
  auto* label = labelRt->gameObject().addComponent<Text>();
  auto* field = rt->gameObject().addComponent<InputField>();
  field->textComponent = label;
  field->characterLimit = 6;
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  host.step();

  tap(Screen({0, 0}));
  ASSERT_TRUE(field->isFocused());
  Input::PushText("鲨鱼ab");
  host.step();
  EXPECT_EQ(field->text(), "鲨鱼ab");
  EXPECT_EQ(label->text, "鲨鱼ab");

  Input::PushKey(KeyCode::Left, true);
  Input::PushKey(KeyCode::Left, false);
  Input::PushKey(KeyCode::Left, true);
  Input::PushKey(KeyCode::Left, false);
  Input::PushKey(KeyCode::Backspace, true);  // removes the whole second Chinese character
  Input::PushKey(KeyCode::Backspace, false);
  host.step();
  EXPECT_EQ(field->text(), "鲨ab");

  Input::PushText("xyz12345");  // cut at the 6-character limit
  host.step();
  EXPECT_EQ(field->text(), "鲨xyzab");
  EXPECT_EQ(CodePointCount(field->text()), 6u);
  EXPECT_EQ(changes.back(), "鲨xyzab");

  tap(Screen({800, 400}));  // a press elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  Input::PushText("q");
  host.step();
  EXPECT_EQ(field->text(), "鲨xyzab");
}

}  // namespace
