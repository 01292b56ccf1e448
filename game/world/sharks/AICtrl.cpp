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
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"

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

// Where a shark whose grid cell lies within `clearance` of the revived player waits instead:
// straight away from the player until it is that far, inside the arena. A revive that the
// shark of the nearest cell could end in the step play resumes would be no revive at all.
engine::Vector3 ClearOfRevivedPlayer(engine::Vector3 cell, engine::Vector3 player, const engine::Rect& limit,
                                     float clearance) {
  engine::Vector3 away = cell - player;
  away.z = 0;
  if (away.sqrMagnitude() >= clearance * clearance) return cell;
  // On top of the player: away towards the middle of the arena, where there is room.
  if (away.sqrMagnitude() < 1e-6f) away = {limit.x + limit.width / 2 >= player.x ? 1.0f : -1.0f, 0, 0};
  const auto inside = [&](engine::Vector3 p) {
    return engine::Vector3{std::clamp(p.x, limit.x, limit.x + limit.width), std::clamp(p.y, limit.y, limit.y + limit.height),
                           0};
  };
  // Straight away first; against a wall or in a corner, the other ways round the player; failing
  // all, the farthest of them.
  const engine::Vector3 dir = away.normalized();
  const float enough = clearance * clearance * 0.9999f;  // the step out lands on the circle, give or take rounding
  engine::Vector3 best = cell;
  float bestSq = away.sqrMagnitude();
  for (const engine::Vector3 way : {dir, engine::Vector3{-dir.x, dir.y, 0}, engine::Vector3{dir.x, -dir.y, 0}, -dir}) {
    const engine::Vector3 at = inside(player + way * clearance);
    const float sq = (at - player).sqrMagnitude();
    if (sq >= enough) return at;
    if (sq > bestSq) best = at, bestSq = sq;
  }
  return best;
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
  // Each callback is built again from the same object and method as in awake, so a message added
  // there needs its line here.
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::OnUpdate() {
  if (_AIProxies.empty()) return;
  // Cleared once before the loop, not per shark: the first to eat the player sets it, and the
  // sharks after it in this pass then skip their own test.
  _playerEaten = false;
  for (AIProxy* ai : _AIProxies) {
    // AIProxy::Init leaves this false, and without it a living shark would only gain experience
    // and return before moving or eating.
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
    ai->Init(SpawnCell(*ai, limit, i, count), color, std::move(texture), _name[static_cast<size_t>(names[static_cast<size_t>(i)])]);
    _AIProxies.push_back(ai);
    if (ai->_statictis) {  // a broken template has none
      ai->_statictis->slot = i + 1;
      rank->_Statistics.push_back(ai->_statictis);
    }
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
  const SharkProxy* player = SharkCtrl::Instance()->_SharkProxy.get();
  const int count = static_cast<int>(_AIProxies.size());
  for (size_t i = 0; i < _AIProxies.size(); ++i) {
    engine::Vector3 at = SpawnCell(*_AIProxies[i], limit, static_cast<int>(i), count);
    if (player) at = ClearOfRevivedPlayer(at, player->transform().position(), limit, reviveClearance);
    _AIProxies[i]->transform().setPosition(at);
  }
  planePositionsFrame_ = -1;
}

engine::Vector3 AICtrl::SpawnCell(const AIProxy& ai, const engine::Rect& limit, int i, int sharks) {
  if (ai.spawnCells.empty()) return GridCell(limit, i, sharks);
  const engine::Vector2 f = ai.spawnCells[static_cast<size_t>(i) % ai.spawnCells.size()];
  return {limit.x + f.x * limit.width, limit.y + f.y * limit.height, 0};
}

void AICtrl::ResetResource(const MsgArgs&) {
  for (AIProxy* ai : _AIProxies) ai->ResetResource();
  _AIProxies.clear();
  planePositionsFrame_ = -1;
}

// The size is repeated in the header. A list shorter than it still compiles, with null pointers at
// the end that Init would turn into a std::string, so change both together.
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
