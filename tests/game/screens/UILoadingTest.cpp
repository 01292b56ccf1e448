// The loading overlay's dots on the real loop.
#include "game/screens/UILoading.h"

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/screens/ScreenSceneFixture.h"

namespace {

using UILoadingTest = test::ScreenSceneFixture;

// Each change of the dots' text and the unscaled time it happened at, over `seconds`.
struct Change {
  std::string text;
  double at;
};
std::vector<Change> Watch(test::TestHost& host, const engine::Text& dots, double seconds) {
  std::vector<Change> changes;
  std::string last = dots.text;
  const double start = engine::Time::preciseUnscaledTime();
  while (engine::Time::preciseUnscaledTime() - start < seconds) {
    host.step();
    if (dots.text != last) {
      last = dots.text;
      changes.push_back({last, engine::Time::preciseUnscaledTime() - start});
    }
  }
  return changes;
}

TEST_F(UILoadingTest, TheDotsCountToThreeAndStartAgainEveryFifthOfASecondWhileOpen) {
  UILoading* loading = UILoading::Instance();
  ASSERT_NE(loading, nullptr);
  ASSERT_NE(loading->dotTxt.get(), nullptr);
  engine::Time::setTimeScale(0);  // an ad may have stopped the game's time: the dots go on
  WindowMgr::Instance().OpenWindow<UILoading>();
  const engine::Text& dots = *loading->dotTxt;
  EXPECT_EQ(dots.text, "");

  std::vector<Change> changes = Watch(host, dots, 1.75);
  const std::vector<std::string> expected = {".", "..", "...", "", ".", "..", "...", ""};
  ASSERT_EQ(changes.size(), expected.size());
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].text, expected[i]) << "step " << i;
    EXPECT_NEAR(changes[i].at, 0.2 * static_cast<double>(i + 1), 1.0 / 60 + 1e-4) << "step " << i;
  }

  // Closed mid-count: the dots stop; opened again: they start over from none.
  host.stepSeconds(0.1);
  ASSERT_EQ(dots.text, ".");
  WindowMgr::Instance().CloseWindow<UILoading>();
  EXPECT_FALSE(loading->loadTweener.isActive());
  EXPECT_TRUE(Watch(host, dots, 0.6).empty());
  WindowMgr::Instance().OpenWindow<UILoading>();
  EXPECT_EQ(dots.text, "");
  changes = Watch(host, dots, 0.45);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].text, ".");
  EXPECT_EQ(changes[1].text, "..");
  engine::Time::setTimeScale(1);
}

}  // namespace
