/*
 * Builds the whole match in the constructor and leaves every handle public, so a test can change
 * any part of it directly. Game types are registered and templates written before the pool and the
 * other components are created, and the player is placed once its components are wired. The
 * constructor does not call the AI controller's Init; OneShark does, then isolates the first
 * shark. AddChunk supplies fish by hand and Cell gives the expected start places.
 */
#pragma once
// A small match world built in code for the AI shark tests: the pool with minimal templates in a
// temporary resources folder, a level of a known rectangle, the player's shark with its record,
// and the AI controller with six colours, six textures and the two body materials.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameTypes.h"
#include "game/shell/ObjectPool.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"
#include "game/world/sharks/SkinProxy.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace test {

class AITestScene {
 public:
  /// The arena: x from -20 to 100, y from 10 to 70.
  static constexpr engine::Rect kLimit{-20, 10, 120, 60};

  explicit AITestScene(uint64_t seed = 7) : host(seed) {
    RegisterGameTypes();
    WriteTemplates();
    engine::Scene& scene = host.scene();
    pool = scene.createGameObject("ObjectPool")->addComponent<ObjectPool>();

    levelCtrl = scene.createGameObject("LevelCtrl")->addComponent<LevelCtrl>();
    level = scene.createGameObject("Level")->addComponent<LevelProxy>();
    level->limit = kLimit;
    levelCtrl->_levelProxy = level;
    rank = RankCtrl::Instance();

    engine::GameObject* playerGo = scene.createGameObject("Player");
    playerRecord = playerGo->addComponent<SharkStatistics>();
    playerRecord->_isAi = false;
    playerRecord->_Name = "You";
    playerAnim = playerGo->addComponent<engine::Animator>();
    player = playerGo->addComponent<SharkProxy>();
    player->_statictis = playerRecord;
    player->_anim = playerAnim;
    player->_renderer = playerGo->addComponent<engine::MeshRenderer>();
    // The player's own transform serves as the blood anchor, so effects attached there sit at the
    // player's position.
    player->_bloodPos = &playerGo->transform();
    SharkCtrl::Instance()->_SharkProxy = player;
    PlacePlayer({500, 500});  // far from everything unless a test brings it near

    ai = scene.createGameObject("AICtrl")->addComponent<AICtrl>();
    defaultMat = std::make_shared<engine::Material>();
    defaultMat->name = "living";
    dieMat = std::make_shared<engine::Material>();
    dieMat->name = "dissolve";
    // Gives the shared material a known dissolve of 0, against which a shark's own progress can be
    // compared.
    dieMat->SetFloat(AIProxy::dissovleKey, 0);
    ai->_sharkDefaultMat = defaultMat;
    ai->_sharkDieMat = dieMat;
    // Index and look go together: shark 3 has the texture "shark3" and a name colour with red 0.3,
    // so a test can tell which entry was picked.
    for (int i = 0; i < 6; ++i) {
      auto texture = std::make_shared<engine::Texture>();
      texture->name = "shark" + std::to_string(i);
      textures.push_back(texture);
      ai->_textureSharks.push_back(texture);
      ai->_nameColors.push_back(engine::Color(0.1f * static_cast<float>(i), 0.5f, 1, 1));
    }
  }

  void PlacePlayer(engine::Vector2 p) { player->transform().setPosition({p.x, p.y, 0}); }

  /// Sets the match up and parks every AI shark but the first far apart and dead, so that a test
  /// drives one shark on its own.
  AIProxy* OneShark(engine::Vector2 at) {
    // Init has to leave at least one shark in the list, because front() below is undefined on an
    // empty one.
    ai->Init(EmptyArgs());
    for (size_t i = 1; i < ai->_AIProxies.size(); ++i) {
      // Shark 1 goes to (1100, -1000), shark 2 to (1200, -1000) and so on, outside the arena and
      // far from the player's default place.
      ai->_AIProxies[i]->transform().setPosition({1000.0f + 100.0f * static_cast<float>(i), -1000, 0});
      ai->_AIProxies[i]->_IsDie = true;
      // So large that no revive comes due while a test runs.
      ai->_AIProxies[i]->_reviveTime = 1e9f;
    }
    AIProxy* shark = ai->_AIProxies.front();
    shark->transform().setPosition({at.x, at.y, 0});
    shark->_IsActive = true;
    // The target is set by hand, so the shark under test knows the player from the first update.
    shark->_shark = player;
    return shark;
  }

  /// A chunk made active for the AI, with the given schools (true: a poison school) of `fish`
  /// fish each, spread 1 unit apart from `at`.
  BoidsChunk* AddChunk(std::initializer_list<bool> poison, int fish, engine::Vector2 at) {
    engine::GameObject* chunkGo = host.scene().createGameObject("Chunk");
    auto* chunk = chunkGo->addComponent<BoidsChunk>();
    // With {false, true}, 3 fish and (0, 20), this makes a plain and a poison school whose fish
    // both stand at x = 0, 1 and 2. Schools in one chunk overlap, since each starts again from
    // `at`.
    for (bool p : poison) {
      engine::GameObject* schoolGo = host.scene().createGameObject("School", &chunkGo->transform());
      BoidsManager* school =
          p ? schoolGo->addComponent<PoisionBoidsManager>() : schoolGo->addComponent<BoidsManager>();
      for (int i = 0; i < fish; ++i) {
        engine::GameObject* fishGo = host.scene().createGameObject("Fish", &schoolGo->transform());
        auto* stat = fishGo->addComponent<BoidStatitics>();
        stat->_exp = 3;
        auto* boid = fishGo->addComponent<Boid>();
        boid->statistic = stat;
        boid->own = school;
        // The offset is the school's size before this fish is added, so push_back has to stay
        // after it: the first fish gets 0, the second 1.
        boid->position = {at.x + static_cast<float>(school->boids.size()), at.y};
        // The boid holds a position of its own besides the transform's; both must start equal.
        fishGo->transform().setPosition({boid->position.x, boid->position.y, 0});
        school->boids.push_back(boid);
      }
      chunk->_BoidsManagers.push_back(school);
    }
    // Entered straight into the level's active list, so the chunk counts as active wherever the
    // player stands.
    level->_ActiveBoidChunks.push_back(chunk);
    return chunk;
  }

  /// The grid centre of the i-th shark.
  static engine::Vector3 Cell(int i) {
    // Indices 0 to 5 fill three columns of two rows, column by column. For i = 3 the integer
    // division gives column 1 and the remainder row 1, so x = -20 + 20 + 40 = 40 and y = 10 + 15 +
    // 30 = 55.
    const float c = static_cast<float>(i / 2), r = static_cast<float>(i % 2);
    return {kLimit.x + kLimit.width / 6 + c * kLimit.width / 3,
            kLimit.y + kLimit.height / 4 + r * kLimit.height / 2, 0};
  }

  static float Dt() { return engine::Time::fixedDeltaTime(); }

  // The raw pointers below are not owned here and are valid only as long as the host's scene is.
  TestHost host;
  ResourceFolder folder;
  ObjectPool* pool = nullptr;
  LevelCtrl* levelCtrl = nullptr;
  LevelProxy* level = nullptr;
  RankCtrl* rank = nullptr;
  SharkProxy* player = nullptr;
  SharkStatistics* playerRecord = nullptr;
  engine::Animator* playerAnim = nullptr;
  AICtrl* ai = nullptr;
  std::shared_ptr<engine::Material> defaultMat, dieMat;
  std::vector<std::shared_ptr<engine::Texture>> textures;

 private:
  void WriteTemplates() {
    // The centre child sits 0.5 to the side of the root, so a distance measured from the centre
    // differs from one measured from the shark's own position.
    folder.write("Prefab/Gameplay/AI.json", R"({"template": {"name": "AI",
        "components": [{"type": "SharkStatistics"},
                       {"type": "AIProxy", "_statictis": {"child": ""}, "_centerTrf": {"child": "center"}}],
        "children": [{"name": "center", "position": [0.5, 0, 0]}]}})");
    // The component finds its arrow and text by child name, so those names must match the children
    // listed below.
    folder.write("Prefab/Gameplay/Cover.json", R"({"template": {"name": "Cover",
        "components": [{"type": "RectTransform"},
                       {"type": "NameAIUIProxy", "img": {"child": "Arrow"}, "nameTxt": {"child": "Name"}}],
        "children": [{"name": "Arrow", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                     {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})");
    // Makes the keys Skin0 to Skin2, alike except for their key; the fashion anchor is the child
    // "head".
    for (int k = 0; k < 3; ++k)
      folder.write("Prefab/Gameplay/Skin" + std::to_string(k) + ".json", R"({"template": {"name": "Skin",
          "components": [{"type": "MeshRenderer"}, {"type": "Animator"},
                         {"type": "SkinProxy", "_renderer": {"child": ""}, "_animator": {"child": ""},
                          "_fashionPos": {"child": "head"}}],
          "children": [{"name": "head", "position": [1, 0.5, 0]}]}})");
    // Makes Fashion0 to Fashion6 as bare objects, enough to be created and parented.
    for (int k = 0; k < 7; ++k)
      folder.write("Prefab/Gameplay/Fashion" + std::to_string(k) + ".json",
                   R"({"template": {"name": "Hat"}})");
    folder.write("Prefab/VFX/blood.json",
                 R"({"template": {"name": "blood", "components": [{"type": "EfxAutoHide", "time": 1}]}})");
  }
};

}  // namespace test
