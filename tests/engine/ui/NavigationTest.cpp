// Keys and pads on the buttons: the selection, its order, what can be reached, and presses.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// A name field on top, play in the middle, two small buttons in a row below, off centre:
//
//          [   Name   ]
//           [  Play  ]
//      [Left]             [Right]
class NavigationTest : public ::testing::Test {
 protected:
  // The canvas works in 1920x1080 units around its centre with y growing upwards, so Name at y 300
  // is the top row and the two small buttons at y -300 the bottom one. Play carries the default
  // mark that the first key press looks for. The closing step gives the new objects a frame before
  // a test sends input.
  NavigationTest() {
    Screen::SetSize(1280, 720);
    root = host.scene().createGameObject("Canvas");
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>();
    name = addRect("Name", &root->transform(), {0, 300}, {600, 100})->gameObject().addComponent<InputField>();
    name->gameObject().addComponent<Image>();
    play = addButton("Play", &root->transform(), {0, 50}, {400, 150});
    play->defaultSelected = true;
    left = addButton("Left", &root->transform(), {-300, -300}, {150, 150});
    right = addButton("Right", &root->transform(), {600, -300}, {150, 150});
    host.step();
  }

  RectTransform* addRect(const std::string& n, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = host.scene().createGameObject(n, parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  Button* addButton(const std::string& n, Transform* parent, Vector2 pos, Vector2 size) {
    RectTransform* rt = addRect(n, parent, pos, size);
    rt->gameObject().addComponent<Image>();
    auto* b = rt->gameObject().addComponent<Button>();
    // Each click appends the button's name and a space, so one string comparison checks which
    // buttons were clicked, how often and in what order. The name is captured by value because the
    // parameter is gone by the time of a click.
    b->onClick.AddListener([this, n] { clicked += n + " "; });
    return b;
  }
  // Queues the key's down and up together and runs one frame, so without shift a test can still
  // ask Input about the very frame that handled the key. Shift goes down before the key and comes
  // up in a frame of its own, so it is still held while the key is handled.
  void press(KeyCode k, bool shift = false) {
    if (shift) Input::PushKey(KeyCode::Shift, true);
    Input::PushKey(k, true);
    Input::PushKey(k, false);
    host.step();
    if (shift) {
      Input::PushKey(KeyCode::Shift, false);
      host.step();
    }
  }
  // Gives "nothing" for an empty selection, so a failed comparison prints a readable word instead
  // of following a null pointer.
  [[nodiscard]] std::string selectedName() const {
    Selectable* s = events().selected();
    return s ? s->gameObject().name : "nothing";
  }
  [[nodiscard]] EventSystem& events() const { return host.engine().eventSystem(); }

  // Mutable because the const helpers above reach the engine, and change its event system, through
  // it.
  mutable test::TestHost host;
  GameObject* root;
  InputField* name;
  Button *play, *left, *right;
  std::string clicked;
};

TEST_F(NavigationTest, TabWalksInReadingOrderAndShiftTabWalksBack) {
  EXPECT_FALSE(events().focusVisible()) << "no ring before the player uses a key";
  press(KeyCode::Tab);
  EXPECT_EQ(selectedName(), "Play") << "the first key lands on the default and presses nothing";
  EXPECT_TRUE(events().focusVisible());
  EXPECT_TRUE(play->isHighlighted());
  // Four Tabs for four selectables: from Play along the bottom row, round to Name at the top and
  // back to Play, which proves the wrap as well as the order.
  std::string walk;
  for (int i = 0; i < 4; ++i) {
    press(KeyCode::Tab);
    walk += selectedName() + " ";
  }
  EXPECT_EQ(walk, "Left Right Name Play ");
  press(KeyCode::Tab, true);
  EXPECT_EQ(selectedName(), "Name");
  EXPECT_EQ(clicked, "");
}

// Up from Left shows the choice by distance: Play's centre is 350 units higher and Name's 600, so
// Play wins. Down from Play has both small buttons 350 lower, but Left is 300 to the side and
// Right 600.
TEST_F(NavigationTest, ArrowsGoToTheNearestThatWayAndStopAtTheEdge) {
  struct Case {
    Selectable* from;
    KeyCode key;
    const char* to;
  } cases[] = {
      {play, KeyCode::Down, "Left"},    // straight below beats the far one
      {left, KeyCode::Right, "Right"},
      {right, KeyCode::Left, "Left"},
      {left, KeyCode::Up, "Play"},      // the nearer row first
      {play, KeyCode::Up, "Name"},
      {name, KeyCode::Up, "Name"},      // nothing above: it stays
      {right, KeyCode::Right, "Right"},
  };
  for (const Case& c : cases) {
    // Setting the start for each case keeps a failure from spoiling the next one. It also shows
    // that a selection made by code is enough for the first arrow to move on from it.
    events().setSelected(c.from);
    press(c.key);
    EXPECT_EQ(selectedName(), c.to) << "from " << c.from->gameObject().name << " by key " << static_cast<int>(c.key);
  }
  EXPECT_EQ(clicked, "");
}

TEST_F(NavigationTest, ReturnAndSpacePressTheSelectionAndTheGameDoesNotSeeThePress) {
  events().setSelected(right);
  press(KeyCode::Return);
  // The key did go down in the frame just run, so a false answer here means the event system took
  // it away before the game could read it.
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return)) << "the button used it";
  press(KeyCode::Space);
  EXPECT_EQ(clicked, "Right Right ");

  // On the name field Return starts the edit: typed text goes in, Return ends it.
  events().setSelected(name);
  press(KeyCode::Return);
  // An assertion that stops the test, since the typing below means nothing without an edit in
  // progress.
  ASSERT_TRUE(name->isFocused());
  Input::PushText("Finn");
  // The Space key shares a frame with the text and adds no blank to it: characters reach the field
  // through PushText, not through key events.
  press(KeyCode::Space);  // an editing field does not take Space as a press
  host.step();
  EXPECT_EQ(name->text(), "Finn");
  press(KeyCode::Return);
  EXPECT_FALSE(name->isFocused());
  EXPECT_EQ(clicked, "Right Right ");
}

TEST_F(NavigationTest, OnlyWhatAPointerCouldPressIsReachable) {
  // A pop-up's blocker over everything, with its own OK: the buttons under it drop out.
  RectTransform* blocker = addRect("Blocker", &root->transform(), {0, 0}, {0, 0});
  // Anchors at opposite corners with a zero size delta stretch the blocker over the whole canvas,
  // whatever the screen size.
  blocker->anchorMin = {0, 0};
  blocker->anchorMax = {1, 1};
  blocker->gameObject().addComponent<Image>();
  Button* ok = addButton("OK", blocker, {0, -100}, {300, 120});
  // A folded panel: its mask leaves the lower button outside.
  RectTransform* panel = addRect("Panel", blocker, {700, 300}, {150, 150});
  // The mask shows 75 units each way from the panel's centre. Shown spans -50 to 50 and fits,
  // while Clipped spans -250 to -150 and lies wholly below the edge.
  panel->gameObject().addComponent<RectMask>();
  Button* shown = addButton("Shown", panel, {0, 0}, {100, 100});
  Button* clipped = addButton("Clipped", panel, {0, -200}, {100, 100});
  Button* off = addButton("Off", blocker, {-600, 300}, {100, 100});
  // Nothing covers or clips this button, so the flag alone is what makes it unreachable.
  off->interactable = false;
  host.step();

  // The selection may be set to something out of reach. It is the next key that notices and moves
  // it.
  events().setSelected(play);
  EXPECT_FALSE(events().reachable(*play));
  EXPECT_FALSE(events().reachable(*clipped));
  EXPECT_FALSE(events().reachable(*off));
  EXPECT_TRUE(events().reachable(*ok));
  EXPECT_TRUE(events().reachable(*shown));
  press(KeyCode::Return);
  EXPECT_EQ(clicked, "") << "play is under the blocker: Return only moves the selection up";
  // Off sits on the same row further left, so it would have come first if it counted.
  EXPECT_EQ(selectedName(), "Shown") << "no default up there: the first in reading order";
  std::string walk;
  for (int i = 0; i < 3; ++i) {
    press(KeyCode::Tab);
    walk += selectedName() + " ";
  }
  EXPECT_EQ(walk, "OK Shown OK ");

  // The selection was on OK, inside the pop-up, so the next Tab has no usable place to walk from.
  blocker->gameObject().setActive(false);
  host.step();
  press(KeyCode::Tab);
  EXPECT_EQ(selectedName(), "Play") << "the selection was under the closed pop-up: back to the default";
}

TEST_F(NavigationTest, WithNothingToSelectTheKeysStayTheGames) {
  root->setActive(false);
  host.step();
  // One key of each sort the selection would use: two that press, an arrow and Tab. Down and up
  // get separate frames so that every round starts with the key released.
  for (KeyCode k : {KeyCode::Return, KeyCode::Space, KeyCode::Up, KeyCode::Tab}) {
    Input::PushKey(k, true);
    host.step();
    EXPECT_TRUE(Input::GetKeyDown(k)) << static_cast<int>(k);
    Input::PushKey(k, false);
    host.step();
  }
  EXPECT_EQ(events().selected(), nullptr);
}

TEST_F(NavigationTest, APointerPressHidesTheRingAndTakesTheSelection) {
  press(KeyCode::Tab);
  ASSERT_TRUE(events().focusVisible());
  // On this screen canvas world coordinates are screen pixels, so the centre serves directly as a
  // pointer position. For Left that is (640 - 200, 360 - 200), or (440, 160), at two thirds of a
  // pixel per unit.
  Vector2 at = dynamic_cast<RectTransform&>(left->transform()).worldCenter();
  Input::PushPointer({PointerEvent::Type::Down, 0, at});
  Input::PushPointer({PointerEvent::Type::Up, 0, at});
  host.step();
  EXPECT_EQ(clicked, "Left ");
  EXPECT_EQ(selectedName(), "Left");
  EXPECT_FALSE(events().focusVisible());
  EXPECT_TRUE(left->isSelected());
  // Being selected and being highlighted are separate: the same selection made by a key would be
  // highlighted, as Play is after a Tab.
  EXPECT_FALSE(left->isHighlighted());
  press(KeyCode::Right);
  EXPECT_EQ(selectedName(), "Right") << "keys go on from where the pointer was";
}

TEST_F(NavigationTest, AWindowsDefaultIsItsLastActiveMarkedSelectable) {
  Button* later = addButton("Later", &root->transform(), {0, -100}, {100, 100});
  later->defaultSelected = true;
  // Later comes after Play among the canvas's children, so it would win if inactive objects were
  // counted.
  later->gameObject().setActive(false);
  host.step();
  events().selectDefaultIn(root->transform());
  EXPECT_EQ(selectedName(), "Play") << "an inactive default does not count";
  later->gameObject().setActive(true);
  // No frame runs between the activation and this call, so the search has to read the objects as
  // they are now.
  events().selectDefaultIn(root->transform());
  EXPECT_EQ(selectedName(), "Later");
  events().setSelected(left);
  events().selectDefaultIn(left->transform());
  EXPECT_EQ(selectedName(), "Left") << "no default there: the selection stays";
}

TEST_F(NavigationTest, APauseCutsOffAPressWithoutAClickAndIgnoresPresses) {
  Vector2 at = dynamic_cast<RectTransform&>(play->transform()).worldCenter();
  Input::PushPointer({PointerEvent::Type::Down, 0, at});
  // The press needs a frame of its own before the pause, or there would be no held button to cut
  // off.
  host.step();
  ASSERT_TRUE(play->isPressed());
  host.engine().setPlayerPaused(true);
  Input::PushPointer({PointerEvent::Type::Up, 0, at});
  host.step();
  EXPECT_FALSE(play->isPressed());
  events().setSelected(play);
  // Play is selected and reachable here, so the pause is what keeps Return from clicking it.
  press(KeyCode::Return);
  host.engine().setPlayerPaused(false);
  Input::PushPointer({PointerEvent::Type::Up, 0, at});  // a late release finds nothing pressed
  host.step();
  EXPECT_EQ(clicked, "");
}

}  // namespace
