// Whole bot-played matches on the real level, checked after every frame of play: a drawn fish
// within a shark's reach is eaten in that frame (its school steering or not), no fish is eaten
// while it is hidden, and no fish is drawn where no shark can reach it (past the arena's edge).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/shell/Launch.h"
#include "game/shell/MainScene.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "game/world/fish/StarRenderer.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "sdk/mediation/Mediation.h"
#include "tests/support/TestHost.h"

namespace {

// Whether a fish's body is drawn: what a player sees, read from the scene.
bool Drawn(const Boid& fish) {
  const StarRenderer* body = fish._starRenderer.get();
  return !body || body->gameObject().activeSelf();
}

struct Faults {
  int drawnInReach = 0;    // frames x fish: drawn, within a live shark's reach, not eaten
  int eatenHidden = 0;     // fish eaten while hidden
  int drawnOutOfReach = 0; // frames x fish: drawn past the arena's edge
  int playFrames = 0;
  int eaten = 0;
  std::string first;       // the first fault, for the message
};

Faults PlayAndWatch(uint64_t seed) {
  test::TempDir dir;
  engine::Preferences::Open(dir.str());
  engine::Application::setPersistentDataPath(dir.str());
  sdk::mediation::Mediation::Reset();
  engine::AudioClipLoader::SetKeep(engine::AudioClip::Keep::LengthOnly);
  Faults f;
  {
    test::TestHost host(seed);
    // Clips load on the mixer's frame, as in the game; nothing is heard.
    engine::AudioMixer mixer(host.engine(), std::make_unique<engine::NullAudioOutput>());
    BuildMainScene(host.scene());
    engine::GameObject* go = host.scene().createGameObject("AutoPlayer");
    AutoPlayer* bot = go->addComponent<AutoPlayer>();
    bot->maxMatches = 1;
    auto note = [&f](const std::string& what) {
      if (f.first.empty()) f.first = what;
    };
    std::unordered_set<const Boid*> alive;
    for (int frame = 0; frame < 150 * 60 && bot->results().empty(); ++frame) {
      host.step(1);
      if (Launch::Instance()->gameState != GameplayState::Play) {
        alive.clear();
        continue;
      }
      ++f.playFrames;
      const LevelProxy* level = LevelCtrl::Instance()->_LevelProxy();
      const SharkProxy* player = SharkCtrl::Instance()->_SharkProxy.get();
      if (!level || !player) continue;
      const engine::Rect arena = level->_Limit();
      std::vector<engine::Vector2> sharks{player->transform().position().xy()};
      for (const AIProxy* ai : AICtrl::Instance()->_AIProxies) {
        if (ai && !ai->_IsDie) sharks.push_back(ai->transform().position().xy());
      }
      std::unordered_set<const Boid*> now;
      for (const BoidsChunk* chunk : level->_BoidsChunks) {
        for (const BoidsManager* school : chunk->_BoidsManagers) {
          const bool poison = dynamic_cast<const PoisionBoidsManager*>(school) != nullptr;
          for (const Boid* fish : school->boids) {
            now.insert(fish);
            if (!Drawn(*fish)) continue;
            const engine::Vector2 p = fish->position;
            const std::string where = "frame " + std::to_string(frame) + ", fish at (" + std::to_string(p.x) + ", " +
                                      std::to_string(p.y) + ")";
            if (p.x < arena.x || p.x > arena.xMax() || p.y < arena.y || p.y > arena.yMax()) {
              ++f.drawnOutOfReach;
              note("drawn past the arena's edge: " + where);
            }
            if (poison) continue;
            for (const engine::Vector2 s : sharks) {
              if (!Boid::InReach(s, p, Boid::eatReachSq)) continue;
              ++f.drawnInReach;
              note("drawn within a shark's reach and not eaten: " + where);
              break;
            }
          }
        }
      }
      for (const Boid* fish : alive) {
        if (now.count(fish) || !fish->isDie) continue;
        ++f.eaten;
        if (!Drawn(*fish)) {
          ++f.eatenHidden;
          note("eaten while hidden, frame " + std::to_string(frame));
        }
      }
      alive = std::move(now);
    }
    EXPECT_EQ(bot->results().size(), 1u) << "seed " << seed << ": the bot's match did not end (gave up: " << bot->gaveUp() << ")";
  }
  sdk::mediation::Mediation::Reset();
  engine::AudioClipLoader::SetKeep(engine::AudioClip::Keep::Samples);
  engine::Preferences::Close();
  engine::Application::setPersistentDataPath("");
  return f;
}

TEST(FishRuleMatch, WhatIsDrawnCanBeEatenAndWhatIsEatenWasDrawn) {
  for (uint64_t seed : {1u, 2u}) {
    const Faults f = PlayAndWatch(seed);
    std::printf("seed %llu: %d frames of play, %d fish eaten\n", static_cast<unsigned long long>(seed), f.playFrames,
                f.eaten);
    EXPECT_GT(f.playFrames, 10 * 60) << "seed " << seed;
    EXPECT_GT(f.eaten, 20) << "seed " << seed << ": the sharks ate";
    EXPECT_EQ(f.drawnInReach, 0) << "seed " << seed << ": " << f.first;
    EXPECT_EQ(f.eatenHidden, 0) << "seed " << seed << ": " << f.first;
    EXPECT_EQ(f.drawnOutOfReach, 0) << "seed " << seed << ": " << f.first;
  }
}

}  // namespace
