// Taking and returning pooled objects once the pool is warm, and what that allocates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessHost.h"
#include "game/shell/ISingleton.h"
#include "game/shell/ObjectPool.h"

namespace {

constexpr int kObjects = 1000;
// Longer than the strings a std::string keeps inline, so that renaming an object after its key
// would show up as an allocation if it made one.
constexpr const char* kKey = "Gameplay/PoolBenchFish";

/// Stands in for an arena object's behaviour: it has enable and disable hooks to run.
class PoolBenchFin : public engine::Component {
 public:
  int enables = 0;

 protected:
  void onEnable() override { ++enables; }
  void onDisable() override { --enables; }
};

/// An engine with a pool and a resources folder holding one fish-sized template.
class PoolFixture {
 public:
  PoolFixture() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::TypeRegistry::RegisterComponent<PoolBenchFin>("PoolBenchFin");
    dir_ = std::filesystem::temp_directory_path() / "sharkarena-poolbench";
    std::filesystem::create_directories(dir_ / "Prefab/Gameplay");
    std::ofstream(dir_ / "Prefab/Gameplay/PoolBenchFish.json") << R"({"template": {"name": "Fish",
        "components": [{"type": "PoolBenchFin"}],
        "children": [{"name": "Body", "components": [{"type": "PoolBenchFin"}]}, {"name": "Tail"}]}})";
    engine::Resources::SetPackagedFolder(dir_.string());
    pool = engine_.scene().createGameObject("ObjectPool")->addComponent<ObjectPool>();
    arena = engine_.scene().createGameObject("Arena");
    taken.reserve(kObjects);
  }
  ~PoolFixture() {
    engine::Resources::SetPackagedFolder("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PoolFixture(const PoolFixture&) = delete;
  PoolFixture& operator=(const PoolFixture&) = delete;

  /// One round as a match reset sees it: every object taken and activated, then given back.
  void Round(bool placeInArena) {
    for (int i = 0; i < kObjects; ++i) {
      engine::GameObject* go = pool->GetObj(kKey);
      if (placeInArena) go->transform().setParent(&arena->transform());
      go->setActive(true);
      taken.push_back(go);
    }
    for (engine::GameObject* go : taken) pool->Reclaim(go);
    taken.clear();
  }

  void Warm(bool placeInArena) {
    // The first round makes the objects, a frame runs their start hooks, the second round
    // lets every list reach its working size.
    Round(placeInArena);
    engine_.frame(engine::HeadlessHost::kFrameSeconds);
    Round(placeInArena);
  }

  ObjectPool* pool = nullptr;
  engine::GameObject* arena = nullptr;
  std::vector<engine::GameObject*> taken;

 private:
  engine::Engine engine_;
  std::filesystem::path dir_;
};

void RunRounds(benchmark::State& state, bool placeInArena) {
  {
    PoolFixture f;
    f.Warm(placeInArena);
    uint64_t before = AllocationCounter::count();
    int64_t rounds = 0;
    for (auto _ : state) {
      f.Round(placeInArena);
      ++rounds;
    }
    state.counters["allocs_per_round"] = benchmark::Counter(
        static_cast<double>(AllocationCounter::count() - before) / static_cast<double>(rounds));
    state.SetItemsProcessed(rounds * kObjects);
  }
  ISingleton::DestroyAll();
}

// Objects stay under the pool while out, as they do until the caller places them.
void BM_PoolRound(benchmark::State& state) { RunRounds(state, false); }
BENCHMARK(BM_PoolRound);

// The caller also moves each object into the arena, so every take leaves the pool's child list.
void BM_PoolRoundIntoArena(benchmark::State& state) { RunRounds(state, true); }
BENCHMARK(BM_PoolRoundIntoArena);

}  // namespace
