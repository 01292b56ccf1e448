// The bot on the real HUD: it presses buttons at any screen size once they take presses, and it
// counts only the revives that were granted.
#include "game/autoplay/AutoPlayer.h"

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "game/screens/HudScene.h"
#include "game/shell/Send.h"

namespace {

using sdk::mediation::Mediation;

// A bot that plays on (no quitting after a match) and reacts at once.
AutoPlayer* AddBot(test::HudScene& scene) {
  AutoPlayer* bot = scene.host->scene().createGameObject("Bot")->addComponent<AutoPlayer>();
  bot->maxMatches = 0;
  bot->reactionSeconds = 0.1f;
  return bot;
}

GameplayState State() { return Launch::Instance()->gameState; }

class ScreenSize {
 public:
  ScreenSize(int w, int h) : w_(engine::Screen::width()), h_(engine::Screen::height()) {
    engine::Screen::SetSize(w, h);
  }
  ~ScreenSize() { engine::Screen::SetSize(w_, h_); }

 private:
  int w_, h_;
};

TEST(AutoPlayerPresses, PressesPlayAtEveryScreenSize) {
  const std::pair<int, int> sizes[] = {{1920, 1080}, {1280, 720}, {800, 600}, {540, 960}, {1080, 1920}};
  for (auto [w, h] : sizes) {
    ScreenSize size(w, h);
    test::HudScene scene;
    AddBot(scene);
    EXPECT_TRUE(scene.StepUntil([] { return State() == GameplayState::Play; }, 3)) << w << "x" << h;
  }
}

// Kills the player once the bot has started the match, then waits for the result screen.
AutoPlayer::MatchResult KilledOnce(test::HudScene& scene, bool grantVideo) {
  AutoPlayer* bot = AddBot(scene);
  EXPECT_TRUE(scene.StepUntil([] { return State() == GameplayState::Play; }, 3));
  EXPECT_TRUE(scene.StepUntil([] { return Mediation::IsRewardedVideoAvailable(); }, 3) || !grantVideo);
  scene.Killer("Bruce", engine::Color::red());
  Send::SendMsg(SendType::Lose, EmptyArgs());
  if (grantVideo) {
    EXPECT_TRUE(scene.StepUntil([] { return Mediation::CurrentAd().has_value(); }, 3));
    EXPECT_TRUE(Mediation::Complete());
    EXPECT_TRUE(scene.StepUntil([] { return State() == GameplayState::Play; }, 3)) << "pressed play again";
    Send::SendMsg(SendType::Lose, EmptyArgs());
  }
  EXPECT_TRUE(scene.StepUntil([bot] { return !bot->results().empty(); }, 10));
  return bot->results().empty() ? AutoPlayer::MatchResult{} : bot->results().front();
}

TEST(AutoPlayerPresses, APressOnReviveThatBringsNoVideoIsNoRevive) {
  auto ads = test::HudAdSettings();
  ads.rewardedFillRate = 0.0f;
  test::HudScene scene(ads);
  const AutoPlayer::MatchResult r = KilledOnce(scene, false);
  EXPECT_EQ(r.revives, 0);
  EXPECT_EQ(r.aiKills, 1);
}

TEST(AutoPlayerPresses, AGrantedVideoCountsOneRevive) {
  test::HudScene scene;
  const AutoPlayer::MatchResult r = KilledOnce(scene, true);
  EXPECT_EQ(r.revives, 1);
  EXPECT_EQ(r.aiKills, 2);
}

}  // namespace
