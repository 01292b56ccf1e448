// The camera front: the visible part of the play plane, and the rig's virtual cameras it drives.
#include "game/world/CameraCtrl.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "support/TestHost.h"

namespace {

// Exercises CameraCtrl against a hand-built rig: the constructor puts a main camera and two
// virtual cameras into the host's scene and plugs them straight into the controller's fields. Each
// test then calls the controller and reads the effect back from the engine objects through the raw
// pointers kept here.
class CameraCtrlTest : public testing::Test {
 protected:
  CameraCtrlTest() {
    engine::GameObject* cam = host.scene().createGameObject("Main Camera");
    main = cam->addComponent<engine::Camera>();
    rig = cam->addComponent<engine::CameraRig>();
    ctrl = CameraCtrl::Instance();
    ctrl->_main = main;
    // List order sets the ids: "CM vcam1" becomes id 0 and "CM vcam2" id 1, in vCams and vcams
    // alike.
    for (const char* name : {"CM vcam1", "CM vcam2"}) {
      auto* v = host.scene().createGameObject(name)->addComponent<engine::VirtualCamera>();
      ctrl->vCams.emplace_back(v);
      vcams.push_back(v);
    }
  }

  engine::Transform* Target(const char* name) { return &host.scene().createGameObject(name)->transform(); }

  // Owns the scene behind the raw pointers below, so it is declared first: built before the
  // constructor body uses it.
  test::TestHost host;
  engine::Camera* main = nullptr;
  engine::CameraRig* rig = nullptr;
  CameraCtrl* ctrl = nullptr;
  std::vector<engine::VirtualCamera*> vcams;
};

TEST_F(CameraCtrlTest, CameraSizeIsTheHalfViewOfThePlayPlane) {
  struct Case {
    float z, fov, aspect;
    float halfWidth, halfHeight;
  };
  // Half height is |z| * tan(fov / 2), and half width is that times the aspect: 30 * tan(30°) =
  // 17.3205, doubled 34.641; 10 * tan(45°) = 10, times 1.5 gives 15.
  const Case cases[] = {
      {-30, 60, 2, 34.641f, 17.3205f},
      {30, 60, 2, 34.641f, 17.3205f},  // the distance counts, not the side
      {-10, 90, 1.5f, 15, 10},
  };
  for (const Case& c : cases) {
    main->transform().setLocalPosition({3, -4, c.z});
    main->fieldOfView = c.fov;
    main->aspectOverride = c.aspect;
    const engine::Vector2 size = ctrl->CameraSize();
    EXPECT_NEAR(size.x, c.halfWidth, 1e-3) << c.z << " " << c.fov;
    EXPECT_NEAR(size.y, c.halfHeight, 1e-3) << c.z << " " << c.fov;
  }
  EXPECT_EQ(ctrl->_Main(), main);
}

TEST_F(CameraCtrlTest, TheOperationsWorkOnTheGivenVirtualCameraOnly) {
  engine::Transform* shark = Target("Shark");
  engine::Transform* other = Target("Other");
  ctrl->InitCamera(shark, other, 0);
  EXPECT_EQ(vcams[0]->follow.get(), shark);
  EXPECT_EQ(vcams[0]->lookAt.get(), other);
  EXPECT_EQ(vcams[1]->follow.get(), nullptr);

  // Read rather than written as a number, so the engine's default distance may change freely.
  const float before = vcams[1]->cameraDistance;
  ctrl->SetDistance(0, 22.5f);
  EXPECT_EQ(vcams[0]->cameraDistance, 22.5f);
  EXPECT_EQ(vcams[1]->cameraDistance, before);
  EXPECT_EQ(vcams[0]->follow.get(), shark);
  EXPECT_EQ(vcams[0]->lookAt.get(), other);

  // Goes to 1 and back to 0, so a camera that merely happened to be live cannot satisfy both
  // checks.
  ctrl->ActiveCamera(1);
  EXPECT_EQ(rig->liveCamera(), vcams[1]);
  ctrl->ActiveCamera(0);
  EXPECT_EQ(rig->liveCamera(), vcams[0]);
}

TEST_F(CameraCtrlTest, AnIdOutsideTheListIsReportedAndChangesNothing) {
  engine::LogCapture log;
  engine::Transform* shark = Target("Shark");
  for (int id : {-1, 2}) {
    ctrl->InitCamera(shark, shark, id);
    ctrl->SetDistance(id, 99);
    ctrl->ActiveCamera(id);
  }
  // Two bad ids, one on each side of the range 0 to 1, times three operations.
  EXPECT_EQ(log.count("no virtual camera"), 6);
  EXPECT_TRUE(log.has(engine::LogLevel::Error, "CameraCtrl.SetDistance: no virtual camera 2 (2 set)"));
  for (engine::VirtualCamera* v : vcams) {
    EXPECT_EQ(v->follow.get(), nullptr);
    EXPECT_NE(v->cameraDistance, 99);
  }
}

// Uses no fixture, because CameraCtrlTest always supplies a main camera.
TEST(CameraCtrlNoCameraTest, WithoutAMainCameraTheViewIsEmptyAndReportedOnce) {
  test::TestHost host;
  engine::LogCapture log;
  EXPECT_EQ(CameraCtrl::Instance()->CameraSize(), engine::Vector2());
  EXPECT_EQ(CameraCtrl::Instance()->CameraSize(), engine::Vector2());
  EXPECT_EQ(log.count("no main camera"), 1);
}

}  // namespace
