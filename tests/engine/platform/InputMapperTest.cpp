// A window host's events, in the host's own terms, through the mapper to the engine's input and
// on to a real on-screen stick and text field: no window needed.
#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;
using Kind = HostInputEvent::Kind;

HostInputEvent Mouse(Kind kind, float x, float y) {
  HostInputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}

HostInputEvent Finger(Kind kind, int64_t finger, float x, float y) {
  HostInputEvent e = Mouse(kind, x, y);
  e.finger = finger;
  return e;
}

HostInputEvent Key(KeyCode key, bool down) {
  HostInputEvent e;
  e.kind = Kind::Key;
  e.key = key;
  e.down = down;
  return e;
}

HostInputEvent Axis(int axis, float value) {
  HostInputEvent e;
  e.kind = Kind::PadAxis;
  e.axis = axis;
  e.value = value;
  return e;
}

// A 1280x720 drawable behind a 640x360 window (a high-DPI screen at twice the density), with
// a stick of radius 150 canvas units (100 pixels) centred at pixel (640, 360), the middle.
class InputMapperTest : public ::testing::Test {
 protected:
  InputMapperTest() {
    Screen::SetSize(1280, 720);
    mapper.setViewport(640, 360, 1280, 720);
    GameObject* canvasObject = host.scene().createGameObject("Canvas");
    canvasObject->addComponent<RectTransform>();
    canvasObject->addComponent<Canvas>();
    GameObject* stickObject = host.scene().createGameObject("Joystick", &canvasObject->transform());
    auto* rt = stickObject->addComponent<RectTransform>();
    rt->sizeDelta = {300, 300};
    stickObject->addComponent<Image>();
    stick = stickObject->addComponent<Joystick>();
    host.step();
  }
  ~InputMapperTest() override { Input::Reset(); }

  // Hands the keys and pad to the stick, then runs the frame that reads the pointers.
  void frame(bool typing = false) {
    mapper.feedJoysticks(typing);
    host.step();
  }

  test::TestHost host;
  InputMapper mapper;
  Joystick* stick = nullptr;
};

TEST_F(InputMapperTest, AMouseDragInWindowCoordinatesMovesTheStickInScreenDirections) {
  // Window point (320, 180) is the stick's centre; 25 window units are 50 pixels, half its radius.
  mapper.handle(Mouse(Kind::MouseDown, 320, 180));
  mapper.handle(Mouse(Kind::MouseMove, 345, 180));
  frame();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f);
  EXPECT_NEAR(stick->Vertical(), 0, 1e-3f);

  mapper.handle(Mouse(Kind::MouseMove, 320, 155));  // up the window is up the screen
  frame();
  EXPECT_NEAR(stick->Horizontal(), 0, 1e-3f);
  EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-3f);

  mapper.handle(Mouse(Kind::MouseUp, 320, 155));
  frame();
  EXPECT_EQ(stick->Direction(), Vector2{});
  EXPECT_FALSE(stick->isHeld());
}

TEST_F(InputMapperTest, FingersGetTheirOwnPointersAndDragTheStick) {
  mapper.handle(Finger(Kind::FingerDown, 9001, 0.5f, 0.5f));
  mapper.handle(Finger(Kind::FingerDown, 42, 0.1f, 0.1f));  // a second finger elsewhere
  mapper.handle(Finger(Kind::FingerMove, 9001, 0.5f - 50.0f / 1280, 0.5f + 50.0f / 720));
  Input::Frame seen;
  // Look at the queue the way the event system will, then put it back for the frame.
  Input::TakeEvents(seen);
  ASSERT_EQ(seen.pointers.size(), 3u);
  EXPECT_EQ(seen.pointers[0].id, 1);
  EXPECT_EQ(seen.pointers[1].id, 2);
  EXPECT_EQ(seen.pointers[2].id, 1);
  EXPECT_NEAR(seen.pointers[1].position.x, 128, 1e-3f);
  EXPECT_NEAR(seen.pointers[1].position.y, 648, 1e-3f);
  for (const PointerEvent& p : seen.pointers) Input::PushPointer(p);
  frame();
  EXPECT_NEAR(stick->Horizontal(), -0.5f, 1e-3f);
  EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-3f);

  mapper.handle(Finger(Kind::FingerUp, 9001, 0.5f, 0.5f));
  frame();
  EXPECT_EQ(stick->Direction(), Vector2{});
  // The freed id is handed out again.
  mapper.handle(Finger(Kind::FingerDown, 7, 0.5f, 0.5f));
  Input::TakeEvents(seen);
  ASSERT_EQ(seen.pointers.size(), 1u);
  EXPECT_EQ(seen.pointers[0].id, 1);
}

TEST_F(InputMapperTest, ArrowKeysAndWasdSteerTheStickAndLettingGoGivesItBack) {
  const float d = 0.70710678f;
  struct Case {
    std::vector<KeyCode> held;
    Vector2 expected;
  } cases[] = {
      {{KeyCode::Right}, {1, 0}},
      {{KeyCode::A}, {-1, 0}},
      {{KeyCode::Up}, {0, 1}},
      {{KeyCode::S}, {0, -1}},
      {{KeyCode::W, KeyCode::D}, {d, d}},
      {{KeyCode::Left, KeyCode::Down}, {-d, -d}},
      {{KeyCode::Left, KeyCode::Right}, {0, 0}},
      {{KeyCode::Left, KeyCode::A}, {-1, 0}},  // both left keys: still one step of travel
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.held) mapper.handle(Key(k, true));
    frame();
    EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f) << static_cast<int>(c.held[0]);
    EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f) << static_cast<int>(c.held[0]);
    for (KeyCode k : c.held) mapper.handle(Key(k, false));
    frame();
    EXPECT_EQ(stick->Direction(), Vector2{}) << "released keys put the stick at rest";
  }

  // Once let go, the keys leave the stick alone: a drag holds, and is not reset each frame.
  mapper.handle(Mouse(Kind::MouseDown, 320, 180));
  mapper.handle(Mouse(Kind::MouseMove, 345, 180));
  frame();
  frame();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f);
  // A finger on the stick wins over the keys.
  mapper.handle(Key(KeyCode::Left, true));
  frame();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f);
  // ... and on release the keys take over again.
  mapper.handle(Mouse(Kind::MouseUp, 345, 180));
  frame();
  frame();
  EXPECT_NEAR(stick->Horizontal(), -1, 1e-4f);
}

TEST_F(InputMapperTest, TheGamepadStickSteersPastItsDeadZoneWithDownBeingDown) {
  mapper.handle(Axis(0, 0.15f));  // resting wobble
  frame();
  EXPECT_EQ(stick->Direction(), Vector2{});

  mapper.handle(Axis(0, 1.0f));
  frame();
  EXPECT_NEAR(stick->Horizontal(), 1, 1e-4f);
  EXPECT_EQ(Input::stick(), (Vector2{1, 0}));

  mapper.handle(Axis(0, 0));
  mapper.handle(Axis(1, 0.6f));  // pads report down as positive
  frame();
  EXPECT_NEAR(stick->Horizontal(), 0, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-4f) << "(0.6 - 0.2) / 0.8 of the way down";

  HostInputEvent gone;
  gone.kind = Kind::PadRemoved;
  mapper.handle(gone);
  frame();
  EXPECT_EQ(stick->Direction(), Vector2{});
  EXPECT_EQ(Input::stick(), Vector2{});
}

TEST_F(InputMapperTest, TypingMutesTheKeysButNotThePad) {
  mapper.handle(Key(KeyCode::D, true));
  frame(/*typing=*/true);
  EXPECT_EQ(stick->Direction(), Vector2{});
  mapper.handle(Axis(1, -1));
  frame(/*typing=*/true);
  EXPECT_NEAR(stick->Vertical(), 1, 1e-4f);
  EXPECT_NEAR(stick->Horizontal(), 0, 1e-4f);
}

TEST_F(InputMapperTest, LosingFocusReleasesHeldKeysAndPointers) {
  mapper.handle(Key(KeyCode::Up, true));
  frame();
  ASSERT_TRUE(Input::GetKey(KeyCode::Up));
  mapper.handle(Finger(Kind::FingerDown, 5, 0.5f, 0.5f));
  frame();
  ASSERT_TRUE(stick->isHeld());

  mapper.releaseAll();
  frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::Up));
  EXPECT_FALSE(stick->isHeld());
  EXPECT_EQ(stick->Direction(), Vector2{});
}

TEST_F(InputMapperTest, TypedTextReachesTheFocusedFieldAndItsEscapeIsNotAlsoTheGames) {
  GameObject* fieldObject = host.scene().createGameObject("Field", &host.scene().find("Canvas")->transform());
  fieldObject->addComponent<RectTransform>();
  auto* field = fieldObject->addComponent<InputField>();
  host.step();
  field->ActivateInputField();
  HostInputEvent text;
  text.kind = Kind::Text;
  text.text = "Fin";
  mapper.handle(text);
  mapper.handle(Key(KeyCode::Escape, true));
  frame();
  EXPECT_EQ(field->text(), "Fin");
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));

  mapper.handle(Key(KeyCode::Escape, false));
  mapper.handle(Key(KeyCode::Escape, true));
  frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "with no field to take it, the game sees it";
}

TEST(InputMapping, DeadZoneRescalesTheTravelBeyondIt) {
  struct Case {
    Vector2 in;
    Vector2 out;
  } cases[] = {
      {{0, 0}, {0, 0}}, {{0.2f, 0}, {0, 0}}, {{0.6f, 0}, {0.5f, 0}}, {{0, -1}, {0, -1}},
      {{1, 1}, {0.70710678f, 0.70710678f}},  // a pad's square corner is still full travel, not more
  };
  for (const Case& c : cases) {
    Vector2 v = ApplyDeadZone(c.in, 0.2f);
    EXPECT_NEAR(v.x, c.out.x, 1e-5f) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(v.y, c.out.y, 1e-5f) << c.in.x << "," << c.in.y;
  }
}

}  // namespace
