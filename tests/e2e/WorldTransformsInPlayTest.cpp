// Transforms keep their world values between reads. Over two whole matches played by the bot
// (a revive, the half-time break, the pooled world reused for the second match), every value a
// transform keeps must be what walking up its parent chain gives, bit for bit, frame after frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/net/Network.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/prefs/Preferences.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/shell/ISingleton.h"
#include "game/shell/MainScene.h"
#include "sdk/mediation/Mediation.h"
#include "support/TestHost.h"

namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Audit {
  int frame = 0;
  size_t compared = 0;
  std::vector<std::string> mismatches;  // the first few

  void Check(const engine::Transform& t) {
    ++compared;
    // The kept value is read first: a read fills what it keeps, and the walk never reads it.
    const engine::Vector3 p = t.position();
    const engine::Quaternion q = t.rotation();
    const engine::Vector3 s = t.lossyScale();
    const char* wrong = !SameBits(p, t.walkedPosition())   ? "position"
                        : !SameBits(q, t.walkedRotation()) ? "rotation"
                        : !SameBits(s, t.walkedLossyScale()) ? "scale"
                                                             : nullptr;
    if (wrong && mismatches.size() < 5) {
      mismatches.push_back("frame " + std::to_string(frame) + ": " + wrong + " of " + t.gameObject().name);
    }
    for (const engine::Transform* child : t.children()) Check(*child);
  }
};

TEST(WorldTransformsInPlay, EveryKeptWorldValueIsTheWalksOwnThroughTwoWholeMatches) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  test::TempDir data;
  engine::Application::setPersistentDataPath(data.str());
  engine::Preferences::Open(data.str());
  sdk::mediation::Mediation::Reset();
  Audit audit;
  size_t matches = 0;
  {
    engine::Engine engine(engine::Engine::Config{6});
    engine::Network network(engine);
    engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
    BuildMainScene(engine.scene());
    auto* bot = engine.scene().createGameObject("AutoPlayer")->addComponent<AutoPlayer>();
    bot->maxMatches = 2;
    for (; !engine.quitRequested() && audit.frame < 60 * 60 * 10; ++audit.frame) {
      engine.frame(engine::HeadlessHost::kFrameSeconds);
      // Every fourth frame: a value kept stale stays so until the next write reaches it, and the
      // audit of the whole world is most of the test's time (29 s under ASan, every frame audited).
      if (audit.frame % 4 != 0) continue;
      for (const engine::Transform* root : engine.scene().roots()) audit.Check(*root);
    }
    matches = bot->results().size();
  }
  sdk::mediation::Mediation::Reset();  // its handlers pointed into the scene just destroyed
  engine::Preferences::Close();
  ISingleton::DestroyAll();
  engine::AudioListener::pause = false;
  engine::Time::setTimeScale(1.0f);
  engine::Application::setPersistentDataPath("");

  EXPECT_EQ(matches, 2u);
  EXPECT_GT(audit.compared, 250000u);  // the whole world, frame after frame
  EXPECT_TRUE(audit.mismatches.empty()) << audit.mismatches.front();
}

}  // namespace
