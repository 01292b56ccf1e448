// Component helpers used by the shell and the screens.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/shell/Util.h"
#include "support/TestHost.h"

namespace {

struct Marker : engine::Component {};
struct Other : engine::Component {};

class UtilTest : public testing::Test {
 protected:
  test::TestHost host;
  engine::Scene& scene = host.scene();
};

TEST_F(UtilTest, AddMissingComponentReturnsTheExistingOneAndAddsNothing) {
  engine::GameObject* go = scene.createGameObject("Root");
  Marker* existing = go->addComponent<Marker>();
  const size_t components = go->components().size();

  EXPECT_EQ(Util::AddMissingComponent<Marker>(go), existing);
  EXPECT_EQ(go->components().size(), components);
}

TEST_F(UtilTest, AddMissingComponentAddsOneWhenMissing) {
  engine::GameObject* go = scene.createGameObject("Root");
  go->addComponent<Other>();

  Marker* added = Util::AddMissingComponent<Marker>(go);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(go->getComponent<Marker>(), added);
  EXPECT_EQ(Util::AddMissingComponent<Marker>(go), added);
}

TEST_F(UtilTest, GetChildControlFollowsAPathBelowTheObject) {
  engine::GameObject* window = scene.createGameObject("Window");
  engine::GameObject* panel = scene.createGameObject("Panel", &window->transform());
  engine::GameObject* button = scene.createGameObject("PlayBtn", &panel->transform());
  Marker* onButton = button->addComponent<Marker>();
  Marker* onPanel = panel->addComponent<Marker>();
  // A root elsewhere with the same name is not below the window.
  scene.createGameObject("PlayBtn")->addComponent<Marker>();

  struct Case {
    const char* path;
    Marker* expected;
  };
  const Case cases[] = {
      {"Panel/PlayBtn", onButton},  {"Panel", onPanel},
      {"PlayBtn", nullptr},          // not a direct child of the window
      {"Panel/Missing", nullptr},    // no such child
      {"Missing/PlayBtn", nullptr},  // the path breaks early
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Util::GetChildControl<Marker>(window, c.path), c.expected) << c.path;
  }
  // The object at the path exists but has no such component.
  EXPECT_EQ(Util::GetChildControl<Other>(window, "Panel/PlayBtn"), nullptr);
}

}  // namespace
