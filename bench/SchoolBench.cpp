// The fish simulation: one steering step of a school, and the level's per-frame pass over a
// level of twenty chunks, with heap allocations per call once warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "SchoolReferenceKernel.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "game/shell/ISingleton.h"
#include "game/shell/ObjectPool.h"
#include "game/world/CameraCtrl.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/GameTypes.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChunks = 20;

std::string SchoolNode(const std::string& type, float x, float y) {
  return R"({"name": "School", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "components": [{"type": ")" + type +
         R"("}], "children": [{"name": "targer"}, {"name": "spawnPos"}]})";
}

/// Twenty chunks 20 units apart along x, each with an ordinary school and every fourth with a
/// poison swarm as well, like a long level seen from one end to the other; then `distant` more
/// chunks of the same kind in rows far below, out of every shark's reach.
std::string LevelTemplate(int distant) {
  std::string chunks;
  for (int i = 0; i < kChunks + distant; ++i) {
    const bool near = i < kChunks;
    const float x = static_cast<float>((near ? i : i % kChunks) - kChunks / 2) * 20;
    const float y = near ? 0 : -1000 - static_cast<float>((i - kChunks) / kChunks) * 200;
    std::string schools = SchoolNode("BoidsManager", 0, 18);
    if (i % 4 == 0) schools += ", " + SchoolNode("PoisionBoidsManager", 0, -25);
    if (!chunks.empty()) chunks += ", ";
    chunks += R"({"name": "Chunk", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
              R"(, 0], "components": [{"type": "BoidsChunk"}], "children": [)" + schools + "]}";
  }
  return R"({"template": {"name": "Level1", "components": [{"type": "LevelProxy", "limit": [-220, -60, 440, 120]}],
      "children": [)" + chunks + "]}}";
}

/// A match world built in code: the pool over a temporary resources folder searched before the
/// game's, the player's shark with its record, six AI sharks far from the fish, and the camera
/// the spawner asks.
class WorldFixture {
 public:
  explicit WorldFixture(int distantChunks = 0) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    RegisterGameTypes();
    dir_ = fs::temp_directory_path() / ("sharkarena-school-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Prefab/Gameplay");
    fs::create_directories(dir_ / "Prefab/Level");
    for (int kind = 0; kind <= 8; ++kind) {
      std::ofstream(dir_ / ("Prefab/Gameplay/Boid" + std::to_string(kind) + ".json"))
          << R"({"template": {"name": "Fish", "components": [{"type": "Boid"}, {"type": "BoidStatitics"}]}})";
    }
    for (const char* side : {"LimitLeft", "LimitRight"}) {
      std::ofstream(dir_ / "Prefab/Gameplay" / (std::string(side) + ".json")) << R"({"template": {"name": "Rocks"}})";
    }
    std::ofstream(dir_ / "Prefab/Level/Level1.json") << LevelTemplate(distantChunks);
    // The main scene's UI root, for the HUD that the shark's growth updates.
    fs::create_directories(dir_ / "Prefab/Bench");
    std::ofstream(dir_ / "Prefab/Bench/UIRoot.json") << R"({"template": {"name": "UIRoot", "layer": 5,
      "components": [{"type": "UIRootTwoD", "normalCanvas": {"child": "NormalCanvas"},
        "modalCanvas": {"child": "ModalCanvas"}, "tipCanvas": {"child": "TipCanvas"},
        "systemCanvas": {"child": "SystemCanvas"}}],
      "children": [
        {"name": "NormalCanvas", "layer": 5, "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 0, "minWidth": 1080}]},
        {"name": "ModalCanvas", "layer": 5, "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10, "minWidth": 1080}]},
        {"name": "TipCanvas", "layer": 5, "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 20, "minWidth": 1080}]},
        {"name": "SystemCanvas", "layer": 5, "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 30, "minWidth": 1080}]}]}})";
    // Searched before the packaged resources, as a --resources folder is: the plain fish and the
    // level replace the game's, and everything else a shark's growth loads (its labels, sounds,
    // blood, the HUD) is the game's own.
    engine::Resources::SetOverrideFolder(dir_.string());

    engine::Scene& scene = engine_.scene();
    if (auto root = engine::Resources::LoadTemplate("Prefab/Bench/UIRoot")) engine::Instantiate(*root);
    scene.createGameObject("ObjectPool")->addComponent<ObjectPool>();
    engine::GameObject* sharkObject = scene.createGameObject("Shark");
    SharkStatistics* record = sharkObject->addComponent<SharkStatistics>();
    record->_isAi = false;
    shark = sharkObject->addComponent<SharkProxy>();
    shark->_statictis = record;
    SharkCtrl::Instance()->_SharkProxy = shark;
    for (int i = 0; i < 6; ++i) {
      AIProxy* ai = scene.createGameObject("AI")->addComponent<AIProxy>();
      ai->transform().setPosition({static_cast<float>(i) * 10, 500, 0});
      AICtrl::Instance()->_AIProxies.push_back(ai);
    }
    engine::GameObject* cam = scene.createGameObject("Main Camera");
    cam->transform().setPosition({0, 0, -20});
    engine::Camera* main = cam->addComponent<engine::Camera>();
    main->aspectOverride = 16.0f / 9;
    CameraCtrl::Instance()->_main = main;
    CameraCtrl::Instance()->vCams.emplace_back(
        scene.createGameObject("CM vcam1")->addComponent<engine::VirtualCamera>());
    // Steering reads the frame's duration: one frame makes it 1/60 s for the whole run.
    engine_.frame(engine::HeadlessHost::kFrameSeconds);
  }
  ~WorldFixture() {
    engine::Resources::SetOverrideFolder("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  WorldFixture(const WorldFixture&) = delete;
  WorldFixture& operator=(const WorldFixture&) = delete;

  engine::Engine& engine() { return engine_; }

  SharkProxy* shark = nullptr;

 private:
  engine::Engine engine_;
  fs::path dir_;
};

/// Makes `perKind` objects of each fish kind and gives them back to the pool.
void WarmPool(int perKind) {
  ObjectPool* pool = ObjectPool::Instance.get();
  std::vector<engine::GameObject*> made;
  for (int kind = 0; kind <= 8; ++kind) {
    const std::string key = "Gameplay/Boid" + std::to_string(kind);
    for (int i = 0; i < perKind; ++i) made.push_back(pool->GetObj(key));
  }
  for (engine::GameObject* go : made) pool->Reclaim(go);
}

template <class Body>
void Measure(benchmark::State& state, Body&& body) {
  uint64_t before = AllocationCounter::count();
  int64_t calls = 0;
  for (auto _ : state) {
    body();
    ++calls;
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      calls ? static_cast<double>(AllocationCounter::count() - before) / static_cast<double>(calls) : 0);
}

// A full school (10 to 13 fish) steering 20 units from the shark: neighbours, seek, alignment,
// the limits and the eat tests of every fish. `spread` is the half-size of its spawn box: 3 packs
// every fish into every other's neighbourhood (the worst case), 10 is the level's schools.
void BM_SchoolSteeringStep(benchmark::State& state) {
  {
    WorldFixture world;
    world.shark->transform().setPosition({0, 60, 0});
    engine::GameObject* go = world.engine().scene().createGameObject("School");
    go->transform().setPosition({0, 40, 0});
    BoidsManager* school = go->addComponent<BoidsManager>();
    school->heightSpawn = static_cast<float>(state.range(0));
    school->widthSpawn = static_cast<float>(state.range(0));
    school->Init();
    school->IsActive = true;
    school->OnUpdate();  // finds the shark and spawns the first batch
    while (static_cast<int>(school->boids.size()) < school->maxBois) school->Spawn();
    for (int i = 0; i < 600; ++i) school->ControlBoids();  // neighbour lists reach their size
    Measure(state, [&] { school->ControlBoids(); });
    const double fish = static_cast<double>(school->boids.size());
    state.counters["fish"] = fish;
    state.counters["ns_per_fish"] = benchmark::Counter(fish, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  }
  ISingleton::DestroyAll();
}
BENCHMARK(BM_SchoolSteeringStep)->Arg(3)->Arg(10);

// One school of about N fish at the level's density (a 12-fish school in a box of half-size 10),
// its box growing with it: the step's cost a fish should stay flat as schools grow, where
// comparing every pair grows with N.
void BM_SchoolSteeringBySize(benchmark::State& state) {
  {
    WorldFixture world;
    const auto fishWanted = static_cast<int>(state.range(0));
    const float halfSize = 10 * std::sqrt(static_cast<float>(fishWanted) / 12);
    // The shark 20 units above the school's box, as in the step above: no fish is eaten.
    world.shark->transform().setPosition({0, 40 + halfSize + 20, 0});
    engine::GameObject* go = world.engine().scene().createGameObject("School");
    go->transform().setPosition({0, 40, 0});
    BoidsManager* school = go->addComponent<BoidsManager>();
    school->heightSpawn = halfSize;
    school->widthSpawn = halfSize;
    school->maxBois = fishWanted;
    school->Init();
    school->IsActive = true;
    school->OnUpdate();
    while (static_cast<int>(school->boids.size()) < school->maxBois) school->Spawn();
    for (int i = 0; i < 600; ++i) school->ControlBoids();
    Measure(state, [&] { school->ControlBoids(); });
    const double fish = static_cast<double>(school->boids.size());
    state.counters["fish"] = fish;
    state.counters["ns_per_fish"] = benchmark::Counter(fish, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  }
  ISingleton::DestroyAll();
}
BENCHMARK(BM_SchoolSteeringBySize)->Arg(12)->Arg(24)->Arg(48)->Arg(96)->Arg(192);

// The same step written plainly on arrays: what the game's step is held against. Twelve fish
// (the game's school size) in the same spawn boxes, 20 units from the shark, the AI sharks far.
void BM_SchoolSteeringReference(benchmark::State& state) {
  SchoolReferenceKernel school(12, 0, 40, static_cast<float>(state.range(0)), 7);
  const std::vector<float> ai = {0, 500, 10, 500, 20, 500, 30, 500, 40, 500, 50, 500};
  constexpr float dt = 1.0f / 60;
  for (int i = 0; i < 600; ++i) school.step(dt, 0, 60, 0, 40, ai);
  for (auto _ : state) {
    school.step(dt, 0, 60, 0, 40, ai);
    benchmark::ClobberMemory();
  }
  state.counters["fish"] = school.size() - school.eaten();
  state.counters["ns_per_fish"] = benchmark::Counter(school.size(), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchoolSteeringReference)->Arg(3)->Arg(10);

// The level's pass with the shark in the middle of the level: about half the chunks active,
// their schools spawning, steering and being eaten, fish coming and going through the pool. The
// argument adds chunks far from the shark: each should cost no more than its distance test.
void BM_LevelProxyUpdate(benchmark::State& state) {
  {
    WorldFixture world(static_cast<int>(state.range(0)));
    world.shark->transform().setPosition({5, 14, 0});
    // Eaten fish come back through the pool, and a spawn of a kind whose free list is empty
    // makes a new object. Over a match the pool settles; here it starts settled, with more fish
    // of each kind than the level ever has out at once.
    WarmPool(60);
    LevelCtrl* ctrl = world.engine().scene().createGameObject("LevelCtrl")->addComponent<LevelCtrl>();
    ctrl->Init(EmptyArgs());
    LevelProxy* level = ctrl->_LevelProxy();
    if (!level) {
      state.SkipWithError("the benchmark's level did not load");
      return;
    }
    // Warm: schools full, lists and pool at their size, and the shark past level 5, where the
    // last music layer joins (a layer's first start is the music's cost, not the fish's).
    const SharkStatistics* record = world.shark->_Statistics();
    for (int i = 0; i < 60 * 30 || (record->_Level <= 5 && i < 60 * 600); ++i) ctrl->OnUpdate();
    Measure(state, [&] { ctrl->OnUpdate(); });
    size_t fish = 0;
    for (BoidsChunk* chunk : level->_BoidsChunks) {
      for (BoidsManager* school : chunk->_BoidsManagers) fish += school->boids.size();
    }
    state.counters["chunks"] = static_cast<double>(level->_BoidsChunks.size());
    state.counters["active_chunks"] = static_cast<double>(level->_ActiveBoidChunks.size());
    state.counters["fish"] = static_cast<double>(fish);
    state.counters["shark_level"] = record->_Level;
  }
  ISingleton::DestroyAll();
}
BENCHMARK(BM_LevelProxyUpdate)->Arg(0)->Arg(100)->Arg(400);

}  // namespace
