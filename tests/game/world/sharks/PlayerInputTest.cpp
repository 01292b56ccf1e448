// The player's shark answers every way of steering: a drag on the on-screen stick, the arrow
// keys and a gamepad's stick, all through the window host's input mapping and the real HUD.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/shell/ISingleton.h"
#include "game/shell/MainScene.h"
#include "game/shell/WindowMgr.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "support/TestHost.h"

namespace {

using engine::HostInputEvent;
using engine::Vector3;

class PlayerInputTest : public testing::Test {
 protected:
  test::TempDir dir;
  // Held by pointer so that SetUp can point preferences and the data path at the temporary folder
  // before the host is made.
  std::unique_ptr<test::TestHost> host;
  engine::InputMapper mapper;

  void SetUp() override {
    engine::Preferences::Open(dir.str());
    engine::Application::setPersistentDataPath(dir.str());
    host = std::make_unique<test::TestHost>();
    BuildMainScene(host->scene());
    host->step(3);  // tables, the main screen, the first Init
    WindowMgr::Instance().CloseWindow<UIMain>();
    WindowMgr::Instance().OpenWindow<UIIngame>();
    UIIngame::Instance()->PlayOnClick();
    // Both sizes are the same, so window pixels map one to one and Mouse can flip y with the same
    // 720.
    mapper.setViewport(1280, 720, 1280, 720);
  }
  void TearDown() override {
    // The host goes first, so its scene is torn down while singletons, preferences and the data
    // path still exist.
    host.reset();
    ISingleton::DestroyAll();
    engine::Input::Reset();
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");
  }

  Vector3 SharkPosition() { return SharkCtrl::Instance()->_SharkProxy->transform().position(); }

  // Frames of play with the mapper feeding the stick as the window host does each frame.
  Vector3 Steer(int frames, const std::function<void(int)>& input) {
    const Vector3 before = SharkPosition();
    for (int i = 0; i < frames; ++i) {
      input(i);
      mapper.feedJoysticks(false);
      host->step();
    }
    return SharkPosition() - before;
  }

  HostInputEvent Mouse(HostInputEvent::Kind kind, engine::Vector2 upPixels) {
    HostInputEvent e;
    e.kind = kind;
    e.x = upPixels.x;
    // A point 200 pixels up from the bottom becomes y = 520.
    e.y = 720 - upPixels.y;  // window coordinates run down
    return e;
  }
};

TEST_F(PlayerInputTest, DraggingTheOnScreenStickRightMovesTheSharkRight) {
  auto* stick = dynamic_cast<engine::RectTransform*>(&UIIngame::Instance()->_Joystick()->transform());
  ASSERT_NE(stick, nullptr);
  const engine::Vector2 centre = stick->worldCenter();
  // Press in frame 0, drag in frame 1, then 28 frames without events: the stick has to stay
  // deflected on its own.
  Vector3 moved = Steer(30, [&](int i) {
    if (i == 0) mapper.handle(Mouse(HostInputEvent::Kind::MouseDown, centre));
    if (i == 1) mapper.handle(Mouse(HostInputEvent::Kind::MouseMove, {centre.x + 120, centre.y}));
  });
  EXPECT_GT(moved.x, 5);
  EXPECT_NEAR(moved.y, 0, 1);
}

TEST_F(PlayerInputTest, ArrowKeysAndThePadStickMoveTheShark) {
  HostInputEvent up;
  up.kind = HostInputEvent::Kind::Key;
  up.key = engine::KeyCode::Up;
  up.down = true;
  // One key-down event is sent; the mapper must treat the key as held until the release below.
  Vector3 byKey = Steer(30, [&](int i) {
    if (i == 0) mapper.handle(up);
  });
  EXPECT_GT(byKey.y, 5);
  up.down = false;
  // Released before the pad is tried, so the key no longer steers during the second run.
  mapper.handle(up);

  HostInputEvent pad;
  pad.kind = HostInputEvent::Kind::PadAxis;
  pad.axis = 0;
  pad.value = 1;
  Vector3 byPad = Steer(30, [&](int i) {
    if (i == 0) mapper.handle(pad);
  });
  EXPECT_GT(byPad.x, 5);
}

}  // namespace
