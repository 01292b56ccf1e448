#include "game/world/sharks/AICtrl.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/AISettings.h"
#include "game/world/sharks/RankCtrl.h"

namespace {

// The name colours and textures a template gives, one for each of the usual six sharks; more
// sharks take them again in turn.
constexpr size_t kSharkLooks = 6;

// The centre of grid cell i of the arena's columns and two rows, filled column by column: three
// columns for six sharks, one more for every two more.
engine::Vector3 GridCell(const engine::Rect& limit, int i, int sharks) {
  const int columns = std::max(1, (sharks + 1) / 2);
  const int c = i / 2;
  const int r = i % 2;
  return {limit.x + limit.width / static_cast<float>(2 * columns) + static_cast<float>(c) * limit.width / static_cast<float>(columns),
          limit.y + limit.height / 4 + static_cast<float>(r) * limit.height / 2, 0};
}

}  // namespace

void AICtrl::awake() {
  SingletonComponent<AICtrl>::awake();
  // The scene's ranking, if it is there already; a controller made on its own (tests, tools)
  // should not bring a ranking object into the scene just by being created.
  _rankCtrl = engine::Engine::Get().scene().findObjectOfType<RankCtrl>();
  _AIProxies.clear();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::OnUpdate() {
  if (_AIProxies.empty()) return;
  _playerEaten = false;
  for (AIProxy* ai : _AIProxies) {
    ai->_IsActive = true;
    ai->OnUpdate();
  }
}

const std::vector<engine::Vector2>& AICtrl::_PlanePositions() {
  const int frame = engine::Time::frameCount();
  if (frame != planePositionsFrame_ || planePositions_.size() != _AIProxies.size()) {
    planePositionsFrame_ = frame;
    planePositions_.clear();
    for (AIProxy* rival : _AIProxies) {
      planePositions_.push_back(rival ? rival->transform().position().xy() : engine::Vector2{});
    }
  }
  return planePositions_;
}

void AICtrl::Init(const MsgArgs&) {
  // A set-up without a reset before it gives the previous match's sharks back first.
  if (!_AIProxies.empty()) ResetResource(EmptyArgs());
  _playerEaten = false;

  // As many different table entries as there are sharks (the settings keep the count within
  // the table), in the order each was first drawn.
  const int count = AISettings::Load()->count;
  std::vector<int>& names = drawnNames_;
  names.clear();
  while (static_cast<int>(names.size()) < count) {
    const int index = engine::Random::Range(0, static_cast<int>(_name.size()));
    if (std::find(names.begin(), names.end(), index) == names.end()) names.push_back(index);
  }

  _levelCtrl = LevelCtrl::Instance();
  LevelProxy* level = _levelCtrl->_LevelProxy();
  ObjectPool* pool = ObjectPool::Instance.get();
  if (!level || !pool) return;  // no match world to set up
  if ((_nameColors.size() < kSharkLooks || _textureSharks.size() < kSharkLooks) && !shortSettingsReported_) {
    shortSettingsReported_ = true;
    engine::Log::Error("AICtrl needs six name colours and six textures on " + gameObject().name +
                       "; the sharks past the last one get white and no texture");
  }
  if (!_rankCtrl) _rankCtrl = RankCtrl::Instance();
  RankCtrl* rank = _rankCtrl.get();

  const engine::Rect limit = level->_Limit();
  planePositions_.reserve(static_cast<size_t>(count));
  planePositionsFrame_ = -1;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = pool->GetObj(aiPath);
    AIProxy* ai = go ? go->getComponent<AIProxy>() : nullptr;
    if (!ai) {
      if (go) engine::Log::Error(std::string("AI shark template without an AIProxy: ") + aiPath);
      return;  // the pool has reported a missing template
    }
    const auto slot = static_cast<size_t>(i) % kSharkLooks;
    const engine::Color color = slot < _nameColors.size() ? _nameColors[slot] : engine::Color::white();
    std::shared_ptr<const engine::Texture> texture =
        slot < _textureSharks.size() ? _textureSharks[slot] : nullptr;
    ai->Init(GridCell(limit, i, count), color, std::move(texture), _name[static_cast<size_t>(names[static_cast<size_t>(i)])]);
    _AIProxies.push_back(ai);
    if (ai->_statictis) rank->_Statistics.push_back(ai->_statictis);  // a broken template has none
  }
  // Blood bursts of bites and kills, made before play: the most a seeded match of six sharks had
  // out at once was eight; more sharks bite more.
  pool->Prewarm(AIProxy::bloodVfxPath, std::max(8, count * 4 / 3));
}

void AICtrl::Continue(const MsgArgs&) {
  LevelCtrl* levelCtrl = _levelCtrl ? _levelCtrl.get() : LevelCtrl::Instance();
  LevelProxy* level = levelCtrl->_LevelProxy();
  if (!level) return;
  const engine::Rect limit = level->_Limit();
  for (size_t i = 0; i < _AIProxies.size(); ++i)
    _AIProxies[i]->transform().setPosition(GridCell(limit, static_cast<int>(i), static_cast<int>(_AIProxies.size())));
  planePositionsFrame_ = -1;
}

void AICtrl::ResetResource(const MsgArgs&) {
  for (AIProxy* ai : _AIProxies) ai->ResetResource();
  _AIProxies.clear();
  planePositionsFrame_ = -1;
}

const std::array<const char*, 129> AICtrl::_name = {
    "WindyGod",     "Elactix",     "Toxic",        "Swift",       "SwiftFox",     "Mind",          "Ionic",
    "Global",       "LeSpank",     "Oceans",       "Snowman",     "Rostro",       "Galactic",      "Destroyer",
    "Mind",         "ImagineYOU",  "SkyxQueen",    "Chadkitten",  "Stripyrex",    "TheNasty",      "Exlibur101",
    "Jaredboom",    "Trickordie",  "Quickand",     "Bangar",      "Need4andre",   "Jedter",        "Koolstack",
    "Smarttypus",   "Tornado",     "Volcanic",     "Apocalypse",  "Supra",        "Zombiesare",    "GunDown",
    "Bloodo",       "Knives",      "Swords",       "Beast",       "Natural",      "Champ",         "IamRage",
    "ChaosMourn",   "RawrGuard",   "Angel123",     "CrazedMaaana", "EraZorA",     "theJungle",     "Fruzzer",
    "Freeaak",      "Illusion",    "SniperGot",    "Luffy",       "RapidCrocs",   "Nami",          "Dodger",
    "ChromeIsHere", "UnDeadAlive", "Salvatore",    "TheAbyss",    "Witching",     "GUNS",          "NinjaTk",
    "Shaolin",      "NoNoob",      "BeatME",       "HelloCREEP",  "DieOrBye",     "Orbit",         "THEsun",
    "BlueTears",    "GameTruce",   "Iamchaakra",   "SeekNDstroy", "Bullets",      "Laidto",        "IronMAN",
    "BadBaneCat",   "AnimeReaper", "Apocalypse",   "Knuckles",    "atomsmasher",  "Beasthunt",     "GamerPeriod",
    "BlueCheese",   "Brooklyn",    "Brownstone",   "BulletStorm", "ColdSystem",   "CosmicFunk",    "EasyR1der",
    "EliteCommando", "FarewellTo", "Scorpio",      "HardlyDanger", "HomelessPower", "IceColdCash", "IllegalPete",
    "Imperator",    "KindaHomicidal", "FaceKilla", "kronosaurus", "TheStreets",   "-Worf",         "Malicious",
    "ManBEarPiG",   "MassiveVoid", "MortalMonkey", "Haunted",     "MrVengeance",  "Nanosoldier",   "NePirate",
    "Cbulletspong", "Pheonix",     "Piddle",       "Pocket",      "ProteusZero",  "RainbowSeven",  "Reanimator",
    "Shinobi",      "wishMaid",    "ThePene",      "TheGreat",    "TheJDMy",      "TheNameless",   "ThePhoenix",
    "TheReal",      "TheSwiss",    "Combustion"};
