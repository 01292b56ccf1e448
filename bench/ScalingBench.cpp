// How the cost of a frame of play grows with the sea: a seeded bot match on the default level,
// with its fish per school, its schools or its AI sharks multiplied by 1, 4 or 16 through a
// resources folder searched before the packaged one (the way a modder's --resources folder
// works). Frames count from 2 s of match time to 20 s, in CPU time of the game's thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/prefs/Preferences.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/shell/ISingleton.h"
#include "game/shell/Launch.h"
#include "game/shell/MainScene.h"
#include "game/world/TimeCtrl.h"
#include "game/world/sharks/AISettings.h"
#include "sdk/mediation/Mediation.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

enum Axis : int64_t { kFishPerSchool = 0, kSchools = 1, kRivals = 2 };

constexpr uint64_t kSeed = 2;
constexpr float kFromMatchSeconds = 2, kToMatchSeconds = 20;
constexpr const char* kLevelPath = "Prefab/Level/Level1";

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool IsSchool(const Json& component) {
  const std::string type = component.value("type", "");
  return type == "BoidsManager" || type == "PoisionBoidsManager";
}

// Every school's batch and cap times k: batches of minSpawn to maxSpawn - 1 fish become k times
// as large, and so does the cap.
void MultiplyFish(Json& node, int k) {
  if (!node.is_object()) return;
  if (auto components = node.find("components"); components != node.end() && components->is_array()) {
    for (Json& component : *components) {
      if (!IsSchool(component)) continue;
      const int cap = component.value("maxBois", 10), least = component.value("minSpawn", 3);
      const int bound = component.value("maxSpawn", 5);
      component["maxBois"] = cap * k;
      component["minSpawn"] = least * k;
      component["maxSpawn"] = (bound - 1) * k + 1;
    }
  }
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (Json& child : *children) MultiplyFish(child, k);
  }
}

// Every school of a chunk k times, each copy a few units from the last, its markers renamed.
void MultiplySchools(Json& chunk, int k) {
  const std::string chunkName = chunk.value("name", "");
  if (!chunk.contains("children") || !chunk["children"].is_array()) return;
  Json schools = Json::array();
  for (const Json& child : chunk["children"]) {
    const bool school =
        child.contains("components") && !child["components"].empty() && IsSchool(child["components"][0]);
    schools.push_back(child);
    if (!school) continue;
    for (int copy = 1; copy < k; ++copy) {
      Json twin = child;
      const std::string name = child.value("name", "") + "_" + std::to_string(copy);
      twin["name"] = name;
      twin["position"][0] = child["position"][0].get<float>() + 3.0f * static_cast<float>(copy % 4);
      twin["position"][1] = child["position"][1].get<float>() + 3.0f * static_cast<float>(copy / 4);
      for (Json& component : twin["components"]) {
        for (const char* marker : {"target", "spawnPos"}) {
          if (component.contains(marker)) {
            component[marker]["child"] = chunkName + "/" + name + "/" + (std::string(marker) == "target" ? "targer" : "spawnPos");
          }
        }
      }
      schools.push_back(std::move(twin));
    }
  }
  chunk["children"] = std::move(schools);
}

// A resources folder with the level or the AI settings scaled by k along one axis.
bool WriteScaledResources(const fs::path& dir, Axis axis, int k, std::string& error) {
  fs::create_directories(dir / "Prefab/Level");
  if (axis == kRivals) {
    std::ofstream(dir / "AISettings.asset") << Json{{"config", "AISettings"}, {"count", AISettings{}.count * k}};
    return true;
  }
  const std::optional<std::string> file = engine::Resources::FindFile(kLevelPath, {".json"});
  if (!file) {
    error = "no level template";
    return false;
  }
  std::ifstream in(*file);
  Json level = Json::parse(in, nullptr, false);
  if (level.is_discarded()) {
    error = "the level template does not parse";
    return false;
  }
  for (Json& child : level["template"]["children"]) {
    if (axis == kFishPerSchool) MultiplyFish(child, k);
    if (axis == kSchools && child.contains("components") && !child["components"].empty() &&
        child["components"][0].value("type", "") == "BoidsChunk")
      MultiplySchools(child, k);
  }
  std::ofstream(dir / (std::string(kLevelPath) + ".json")) << level.dump();
  return true;
}

// One bot match up to 20 s of match time; the mean CPU time of its frames from 2 s.
bool PlayScaledMatch(double& meanFrameSeconds, int& frames) {
  engine::Engine engine(engine::Engine::Config{kSeed});
  engine::Network network(engine);
  engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
  BuildMainScene(engine.scene());
  auto* bot = engine.scene().createGameObject("AutoPlayer")->addComponent<AutoPlayer>();
  bot->maxMatches = 1;
  double total = 0;
  frames = 0;
  for (int frame = 0; !engine.quitRequested() && frame < 60 * 60 * 5; ++frame) {
    const float matchTime = TimeCtrl::Instance()->_timeCount;
    if (matchTime >= kToMatchSeconds) break;
    const bool inPlay = Launch::Instance()->gameState == GameplayState::Play && matchTime >= kFromMatchSeconds;
    const double start = ThreadCpuSeconds();
    engine.frame(engine::HeadlessHost::kFrameSeconds);
    if (!inPlay) continue;
    total += ThreadCpuSeconds() - start;
    ++frames;
  }
  if (frames == 0) return false;
  meanFrameSeconds = total / frames;
  return true;
}

void BM_ScaledMatchFrame(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  const auto axis = static_cast<Axis>(state.range(0));
  const auto k = static_cast<int>(state.range(1));
  const fs::path root = fs::temp_directory_path() / ("sharkarena-scaling-bench-" + std::to_string(::getpid()));
  const fs::path data = root / "data", resources = root / "resources";
  for (auto _ : state) {
    fs::remove_all(root);
    fs::create_directories(data);
    engine::Resources::SetOverrideFolder("");
    std::string error;
    if (!WriteScaledResources(resources, axis, k, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    engine::Resources::SetOverrideFolder(resources.string());
    engine::Application::setPersistentDataPath(data.string());
    engine::Preferences::Open(data.string());
    sdk::mediation::Mediation::Reset();
    double mean = 0;
    int frames = 0;
    const bool played = PlayScaledMatch(mean, frames);
    sdk::mediation::Mediation::Reset();
    engine::Preferences::Close();
    ISingleton::DestroyAll();
    engine::AudioListener::pause = false;
    engine::Time::setTimeScale(1.0f);
    engine::Resources::SetOverrideFolder("");
    if (!played) {
      state.SkipWithError("the bot's match never reached 2 s of play");
      break;
    }
    state.SetIterationTime(mean);
    state.counters["frames"] = frames;
  }
  fs::remove_all(root);
  engine::Application::setPersistentDataPath("");
}
BENCHMARK(BM_ScaledMatchFrame)
    ->ArgNames({"axis", "k"})
    ->ArgsProduct({{kFishPerSchool, kSchools, kRivals}, {1, 4, 16}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
