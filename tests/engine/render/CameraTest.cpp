/*
 * Checks how a camera converts between world and screen points, and how a rig on the same object
 * picks one virtual camera and eases the real one towards that camera's framing. Each test starts
 * with a fresh host scene; virtual cameras come from the fixture's helper, all aimed at one
 * target. The tests change the target or a setting, step the host so that the rig can act, then
 * read the camera's position or ask the rig which camera is live.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "support/TestHost.h"

namespace {

using engine::Vector3;

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    engine::Screen::SetSize(1280, 720);
    auto* go = host.scene().createGameObject("Main Camera");
    camera = go->addComponent<engine::Camera>();
    brain = go->addComponent<engine::CameraRig>();
    target = &host.scene().createGameObject("Shark")->transform();
  }
  engine::VirtualCamera* vcam(const char* name, int priority) {
    auto* v = host.scene().createGameObject(name)->addComponent<engine::VirtualCamera>();
    v->priority = priority;
    v->follow = target;
    v->lookAt = target;
    return v;
  }
  test::TestHost host;
  engine::Camera* camera;
  engine::CameraRig* brain;
  engine::Transform* target;
};

TEST_F(CameraTest, WorldAndScreenPointsRoundTripOnThePlayPlane) {
  // The camera sits 30 units before the plane z = 0, so the point straight ahead lands at the
  // centre of the 1280x720 screen, with its distance as z.
  camera->transform().setPosition({5, 2, -30});
  Vector3 onScreen = camera->WorldToScreenPoint({5, 2, 0});
  EXPECT_NEAR(onScreen.x, 640, 1e-3f);
  EXPECT_NEAR(onScreen.y, 360, 1e-3f);
  EXPECT_NEAR(onScreen.z, 30, 1e-4f);
  Vector3 world = camera->ScreenToWorldPointOnPlane({1280, 720});
  Vector3 back = camera->WorldToScreenPoint(world);
  EXPECT_NEAR(back.x, 1280, 0.01f);
  EXPECT_NEAR(back.y, 720, 0.01f);
  EXPECT_NEAR(world.z, 0, 1e-4f);
  // The top edge of the view at 30 units with a 60 degree field of view.
  EXPECT_NEAR(world.y - 2, 30 * std::tan(30 * engine::Mathf::Deg2Rad), 1e-3f);
}

TEST_F(CameraTest, TheLiveVirtualCameraFollowsItsTargetAtItsDistanceWithDamping) {
  engine::VirtualCamera* follow = vcam("Follow", 10);
  follow->cameraDistance = 25;
  follow->damping = 0.5f;
  host.step();
  EXPECT_NEAR(camera->transform().position().z, -25, 1e-4f);  // a new live camera starts in place

  target->setPosition({10, 0, 0});
  host.step();
  float x1 = camera->transform().position().x;
  EXPECT_GT(x1, 0);
  EXPECT_LT(x1, 10);  // eased, not jumped
  // Two seconds is four times the damping value, enough to close the 10 unit gap to within 0.05.
  host.stepSeconds(2);
  EXPECT_NEAR(camera->transform().position().x, 10, 0.05f);

  follow->cameraDistance = 40;  // the shark grew: pull back
  host.stepSeconds(2);
  EXPECT_NEAR(camera->transform().position().z, -40, 0.1f);
  EXPECT_EQ(follow->follow.get(), target);  // the targets stay as they were
}

TEST_F(CameraTest, PriorityAndRaisingPickTheLiveCamera) {
  engine::VirtualCamera* a = vcam("A", 10);
  engine::VirtualCamera* b = vcam("B", 10);
  engine::VirtualCamera* c = vcam("C", 5);
  host.step();
  // Equal priorities tie, and the camera raised last wins; the change shows without another step.
  a->RaiseToTop();
  EXPECT_EQ(brain->liveCamera(), a);
  b->RaiseToTop();
  EXPECT_EQ(brain->liveCamera(), b);
  c->RaiseToTop();  // lower priority: raising it does not make it live
  EXPECT_EQ(brain->liveCamera(), b);
  b->setEnabled(false);
  EXPECT_EQ(brain->liveCamera(), a);
}

}  // namespace
