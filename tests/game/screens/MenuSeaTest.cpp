// The main screen's living sea on the real scene: shown while the screen is open, in a scene of
// its own (so the match world is neither drawn nor added to), swimming, and gone with the HUD.
#include "game/screens/MenuSea.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenView.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/screens/UIMain.h"
#include "game/screens/ScreenSceneFixture.h"

namespace {

class MenuSeaTest : public test::ScreenSceneFixture {
 protected:
  static MenuSea* sea() { return UIMain::Instance()->gameObject().getComponent<MenuSea>(); }
  static std::vector<engine::Vector3> Positions(const engine::Scene& scene) {
    std::vector<engine::MeshRenderer*> renderers;
    scene.findObjectsOfType(renderers);
    std::vector<engine::Vector3> out;
    for (auto* r : renderers) out.push_back(r->transform().position());
    return out;
  }
};

TEST_F(MenuSeaTest, TheMainScreenShowsASeaOfItsOwnThatSwimsAndGivesWayToTheMatch) {
  ASSERT_NE(UIMain::Instance(), nullptr);
  ASSERT_TRUE(UIMain::Instance()->hasOpen);
  ASSERT_NE(sea(), nullptr);
  host.step();
  EXPECT_TRUE(sea()->shown());
  const engine::Scene* backdrop = engine::WorldRenderer::backdrop();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_NE(backdrop, &host.scene()) << "the match world's scene is not the one shown";
  for (const auto& cover : sea()->_covers) {
    ASSERT_NE(cover.get(), nullptr);
    EXPECT_FALSE(cover->enabled()) << cover->gameObject().name << " would hide the sea";
  }

  // What the world renderer draws is the sea: water, rays, bubbles, fish and the shark.
  engine::OffscreenView view(1280, 720);
  engine::FrameDrawer drawer(view.renderer(), view.text());
  drawer.DrawFrame(host.scene(), host.engine().eventSystem());
  std::vector<engine::MeshRenderer*> own;
  backdrop->findObjectsOfType(own);
  EXPECT_GE(own.size(), 15u);
  EXPECT_GE(drawer.world().lastDrawn(), 8) << "most of the sea is in view";
  EXPECT_LE(drawer.world().lastDrawn(), static_cast<int>(own.size()));

  // It swims: a second later its creatures have moved, and a match's scene has gained nothing.
  const size_t matchObjects = host.scene().objectCount();
  const auto before = Positions(*backdrop);
  host.stepSeconds(1.0);
  const auto after = Positions(*backdrop);
  ASSERT_EQ(before.size(), after.size());
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) moved += (after[i] - before[i]).magnitude() > 0.5f ? 1 : 0;
  EXPECT_GE(moved, 8);
  EXPECT_EQ(host.scene().objectCount(), matchObjects);

  // The HUD opens: the match world is drawn again, and the flat fills are back for the next time
  // the screen opens without its sea.
  WindowMgr::Instance().CloseWindow("UIMain");
  WindowMgr::Instance().OpenWindow("UIIngame");
  host.stepSeconds(0.5);
  EXPECT_FALSE(sea()->shown());
  EXPECT_EQ(engine::WorldRenderer::backdrop(), nullptr);
  for (const auto& cover : sea()->_covers) EXPECT_TRUE(cover->enabled());

  WindowMgr::Instance().CloseWindow("UIIngame");
  WindowMgr::Instance().OpenWindow("UIMain");
  host.stepSeconds(0.5);
  EXPECT_EQ(engine::WorldRenderer::backdrop(), backdrop) << "the same sea again, not a new one";
}

}  // namespace
