// Software-rendered frames at 1280x720 (the main screen; a running match's world and HUD), with
// heap allocations per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "AllocationCounter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/platform/Screen.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/OffscreenView.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/screens/UIMain.h"
#include "game/shell/Launch.h"
#include "game/world/TimeCtrl.h"
#include "game/shell/ISingleton.h"
#include "game/shell/MainScene.h"

namespace {

namespace fs = std::filesystem;

// Engine frames run only in the set-up, so the timed loop measures the drawing of the interface
// alone and not the scene's update. The library may call the function again with a larger
// iteration count, and each call builds and warms its own engine and view.
void BM_RenderMainScreen(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  // The process id in the name keeps two benchmark processes running at once from sharing, or
  // deleting, each other's data folder.
  fs::path dir = fs::temp_directory_path() / ("sharkarena-render-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::Application::setPersistentDataPath(dir.string());
  engine::Screen::SetSize(1280, 720);
  {
    // Locals of this inner block are destroyed in reverse order at its end: the view, then the
    // network, then the engine. Only after that do the singletons and the data folder go, so the
    // scene never outlives either of them.
    engine::Engine engine;
    engine::Network network(engine);
    BuildMainScene(engine.scene());
    // The instance is tested for null before hasOpen is read, since the screen need not exist on
    // the first frames. The count ends the wait after 600 frames, so a screen that never opens
    // cannot hang the benchmark.
    for (int frames = 0; !(UIMain::Instance() && UIMain::Instance()->hasOpen) && frames < 600; ++frames) {
      engine.frame(engine::HeadlessHost::kFrameSeconds);
    }
    // Past the window's fade-in, so every frame draws the same picture.
    for (int i = 0; i < 60; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
    engine::OffscreenView view(1280, 720);
    for (int i = 0; i < 3; ++i) view.render(engine.eventSystem());  // textures uploaded, buffers grown

    // Read after the warm-up renders, so that first-use allocations stay out of the figure. What
    // is reported is the difference between two readings of one running count: 50 allocations over
    // 200 frames would give 0.25.
    uint64_t allocationsBefore = AllocationCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
      view.render(engine.eventSystem());
      ++frames;
    }
    uint64_t allocations = AllocationCounter::count() - allocationsBefore;
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    // The draw count describes the last render only and is not a sum over the loop, so it does not
    // grow with the number of iterations.
    state.counters["draws"] = view.renderer().lastDrawCalls();
    state.counters["labels"] = static_cast<double>(view.text().size());
  }
  ISingleton::DestroyAll();
  fs::remove_all(dir);
}
BENCHMARK(BM_RenderMainScreen)->Unit(benchmark::kMillisecond);

// The main screen as the player sees it: a whole frame of the engine (the sea swimming) and
// its software render, the living sea behind the screen's UI.
void BM_RenderLivingMainScreen(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  fs::path dir = fs::temp_directory_path() / ("sharkarena-render-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::Application::setPersistentDataPath(dir.string());
  engine::Screen::SetSize(1280, 720);
  {
    engine::Engine engine;
    engine::Network network(engine);
    BuildMainScene(engine.scene());
    for (int frames = 0; !(UIMain::Instance() && UIMain::Instance()->hasOpen) && frames < 600; ++frames) {
      engine.frame(engine::HeadlessHost::kFrameSeconds);
    }
    for (int i = 0; i < 60; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
    engine::OffscreenView view(1280, 720);
    // Declared after the view whose renderer and text cache it is given, so it is destroyed before
    // them. Keep this order.
    engine::FrameDrawer drawer(view.renderer(), view.text());
    for (int i = 0; i < 3; ++i) drawer.DrawFrame(engine.scene(), engine.eventSystem());

    uint64_t allocationsBefore = AllocationCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
      // The engine's update is inside the timed loop here, so both the time and allocs/frame cover
      // update and drawing together. A rise in either figure can come from either half;
      // BM_RenderMainScreen, which only renders, helps to tell them apart.
      engine.frame(engine::HeadlessHost::kFrameSeconds);
      drawer.DrawFrame(engine.scene(), engine.eventSystem());
      ++frames;
    }
    uint64_t allocations = AllocationCounter::count() - allocationsBefore;
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["meshes"] = drawer.world().lastDrawn();
    state.counters["draws"] = view.renderer().lastDrawCalls();
  }
  ISingleton::DestroyAll();
  fs::remove_all(dir);
}
BENCHMARK(BM_RenderLivingMainScreen)->Unit(benchmark::kMillisecond);

// Labels drawn anew, as the HUD's clock, ranking rows and notices change: four labels a round
// whose texts are new each time (Latin, Chinese, a bold one, a wrapped one), the fonts open.
void BM_RasteriseLabels(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  engine::OffscreenView view(1280, 720);
  engine::TextCache& text = view.text();
  // The return matters as well as the error: the warm-up rounds below run outside the state loop,
  // so the error alone would not stop them.
  if (!text.hasFont()) {
    state.SkipWithError("no font installed");
    return;
  }
  engine::TextStyle clock;
  clock.fontSize = 72;
  clock.scale = 0.6f;
  engine::TextStyle row;
  row.fontSize = 54;
  row.scale = 0.6f;
  row.bold = true;
  engine::TextStyle name = row;
  name.bold = false;
  engine::TextStyle notice;
  notice.fontSize = 40;
  notice.scale = 0.6f;
  notice.wrapWidth = 300;
  notice.hAlign = 1;
  // Each fmt::format returns a new string, so a text too long for a string's inline storage, such
  // as the notice, adds an allocation of its own to allocs/label beside those of the cache.
  std::string buffer;
  int round = 0;
  // One call stands for one frame of the cache: four lookups, then endFrame. The warm-up and the
  // timed loop share the round counter, so the timed texts carry on from round 301 instead of
  // repeating the warm-up's.
  auto drawRound = [&] {
    ++round;
    // Round 301 gives 05:01. The minutes wrap at 100, so this text comes round again after 6000
    // rounds, at round 6301.
    buffer = fmt::format("{:02}:{:02}", round / 60 % 100, round % 60);
    benchmark::DoNotOptimize(text.get(buffer, clock));
    // The place cycles from 1 to 7, but the points carry the round number and keep the whole text
    // new: round 301 gives "1. Tiger - 301pts".
    buffer = fmt::format("{}. Tiger - {}pts", round % 7 + 1, round);
    benchmark::DoNotOptimize(text.get(buffer, row));
    buffer = fmt::format("\u5927\u767d\u9ca8\u9c7c {}", round);
    benchmark::DoNotOptimize(text.get(buffer, name));
    buffer = fmt::format("Half time in {} seconds: eat the <color=#ffcc00>golden fish</color> first!", round);
    benchmark::DoNotOptimize(text.get(buffer, notice));
    text.endFrame();
  };
  for (int i = 0; i < 300; ++i) drawRound();  // every size opened, old labels evicted as in play
  // The figures below divide by the builds the cache itself reports and do not assume four a
  // round, so they stay per label even if a lookup builds nothing.
  const int buildsBefore = text.builds();
  uint64_t allocationsBefore = AllocationCounter::count();
  for (auto _ : state) drawRound();
  const int builds = text.builds() - buildsBefore;
  state.counters["allocs/label"] =
      builds ? static_cast<double>(AllocationCounter::count() - allocationsBefore) / builds : 0;
  // With kIsRate the library divides the count by the time measured for the loop, so the 300
  // warm-up rounds do not enter the rate.
  state.counters["labels/s"] = benchmark::Counter(builds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasteriseLabels)->Unit(benchmark::kMicrosecond);

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Transform;
using engine::Vector3;

// With a parent, `pos` is local to it and `yaw` is ignored; without one, `pos` is a world position
// and `yaw` turns the object about the y axis. Each renderer gets a material of its own, so
// colouring or dissolving one shark leaves the other meshes as they are.
MeshRenderer* AddMesh(engine::Scene& scene, const std::string& mesh, Vector3 pos, float yaw, Transform* parent = nullptr) {
  GameObject* go = scene.createGameObject(mesh, parent);
  if (parent) {
    go->transform().setLocalPosition(pos);
  } else {
    go->transform().setPosition(pos);
    go->transform().setEulerAngles({0, yaw, 0});
  }
  auto* r = go->addComponent<MeshRenderer>();
  r->mesh = mesh;
  r->setMaterial(std::make_shared<engine::Material>());
  return r;
}

// Both anchor corners are set to the same point, so the rectangle keeps the size given in `size`
// and does not stretch with its parent; `pos` is its offset from that point.
engine::RectTransform* AddRect(engine::Scene& scene, Transform* parent, engine::Vector2 anchor, engine::Vector2 pos,
                               engine::Vector2 size) {
  GameObject* go = scene.createGameObject("Hud", parent);
  auto* rt = go->addComponent<engine::RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// A match in full swing around the camera: seven sharks with accessories (one biting, one
// poisoned, one dissolving), 120 fish with decorations over a sea twice the view's width, the
// floor, rocks, water, light rays, bubbles, a floating level label and a HUD.
void BuildMatch(engine::Scene& scene) {
  GameObject* cam = scene.createGameObject("Main Camera");
  cam->transform().setPosition({0, 0, -16});
  cam->addComponent<engine::Camera>()->isMain = true;
  AddMesh(scene, "seafloor", {0, -8, 2}, 0);
  AddMesh(scene, "water", {0, 9, 3}, 0);
  // The six rays stand 8 units apart, from x = -20 to x = 20.
  for (int i = 0; i < 6; ++i) AddMesh(scene, "lightray", {-20.0f + 8 * static_cast<float>(i), 9, 4}, 0);
  AddMesh(scene, "rock", {-16, -2, 1}, 0);
  AddMesh(scene, "rock", {16, -2, 1}, 0);
  for (int i = 0; i < 8; ++i) AddMesh(scene, "weed", {-14.0f + 4 * static_cast<float>(i), -8, 1.5f}, 0);
  const char* sharks[] = {"shark.gulpling", "shark.skin0", "shark.skin1", "shark.skin2"};
  for (int i = 0; i < 7; ++i) {
    // The index alone fixes mesh, place and heading, so the scene is the same in each run. Shark 5
    // uses shark.skin0 at x = 8, y = 2, turned by -90 degrees.
    MeshRenderer* s = AddMesh(scene, sharks[i % 4], {-12.0f + 4 * static_cast<float>(i), -4.0f + static_cast<float>(i % 3) * 3, 0},
                              i % 2 ? -90.0f : 90.0f);
    auto* animator = s->gameObject().addComponent<engine::Animator>();
    if (i == 1) animator->Play("attack");
    if (i == 2) s->material().setColor(Color(1, 0.2f, 0.2f));
    if (i == 3) s->material().SetFloat("_DissolveValue", 0.4f);
    // Seven different mesh names, fashion0 to fashion6, one to a shark. As a child, the accessory
    // follows its shark's position and heading.
    AddMesh(scene, "fashion" + std::to_string(i), {0, 0.55f, 0.8f}, 0, &s->transform());
    if (i == 0) {
      GameObject* label = scene.createGameObject("Level", &s->transform());
      auto* rt = label->addComponent<engine::RectTransform>();
      label->addComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
      // The scale of 0.01 set below turns these 160 by 50 units into a label 1.6 by 0.5 units in
      // the world.
      rt->sizeDelta = {160, 50};
      label->transform().setLocalPosition({0, 1.4f, 0});
      label->transform().setLocalScale({0.01f, 0.01f, 0.01f});
      label->addComponent<engine::Image>()->color = Color(0, 0, 0, 0.4f);
    }
  }
  for (int i = 0; i < 120; ++i) {
    // 37 and 53 share no factor with 120, so each product modulo 120 takes every value from 0 to
    // 119 once. The fish spread over x from -32 to about 31.5 and y from -7 to about 6.9 without a
    // random generator. Fish 1 lands near (-12.3, -0.8). A new fish count must keep that property
    // or columns and rows will repeat.
    float x = -32 + 64 * static_cast<float>((i * 37) % 120) / 120.0f, y = -7 + 14 * static_cast<float>((i * 53) % 120) / 120.0f;
    MeshRenderer* f = AddMesh(scene, "fish" + std::to_string(i % 9), {x, y, 0.3f}, i % 2 ? -90.0f : 90.0f);
    f->gameObject().addComponent<engine::Animator>();
    AddMesh(scene, "star" + std::to_string(i % 3), {0, 0, 0}, 0, &f->transform());
  }
  for (int i = 0; i < 20; ++i) {
    // The heights step by 7 modulo 13, which scatters neighbours: bubbles 0, 1 and 2 sit at y =
    // -6, 1 and -5.
    AddMesh(scene, "bubble", {-15.0f + 1.5f * static_cast<float>(i), -6.0f + static_cast<float>((i * 7) % 13), -0.5f}, 0);
  }
  AddMesh(scene, "blood", {1, -2, -0.2f}, 0);

  GameObject* hud = scene.createGameObject("HUD");
  hud->addComponent<engine::RectTransform>();
  // The render mode is left at its default here, unlike the shark's level label, which is set to
  // world space.
  hud->addComponent<engine::Canvas>();
  Transform* root = &hud->transform();
  AddRect(scene, root, {0.5f, 1}, {0, -60}, {300, 80})->gameObject().addComponent<engine::Image>()->color = Color(0, 0, 0, 0.5f);
  for (int i = 0; i < 7; ++i) {
    // Rows are 44 high and 50 apart, which leaves a gap of 6; their offsets run from -60 down to
    // -360.
    AddRect(scene, root, {1, 1}, {-180, -60.0f - 50 * static_cast<float>(i)}, {320, 44})
        ->gameObject()
        .addComponent<engine::Image>()
        ->color = Color(0.1f, 0.2f, 0.4f, 0.6f);
  }
  AddRect(scene, root, {0, 0}, {200, 200}, {300, 300})->gameObject().addComponent<engine::Image>()->color = Color(1, 1, 1, 0.3f);
}

void BM_RenderMatchFrame(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  engine::Screen::SetSize(1280, 720);
  {
    engine::Engine engine;
    BuildMatch(engine.scene());
    // These frames let the new components start and the animators move on. None follow in the
    // timed loop, so each timed draw shows the same poses.
    for (int i = 0; i < 10; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
    engine::OffscreenView view(1280, 720);
    engine::FrameDrawer frame(view.renderer(), view.text());
    for (int i = 0; i < 3; ++i) frame.DrawFrame(engine.scene(), engine.eventSystem());

    uint64_t allocationsBefore = AllocationCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
      frame.DrawFrame(engine.scene(), engine.eventSystem());
      ++frames;
    }
    uint64_t allocations = AllocationCounter::count() - allocationsBefore;
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["draws"] = view.renderer().lastDrawCalls();
    state.counters["meshes"] = frame.world().lastDrawn();
  }
  ISingleton::DestroyAll();
}
BENCHMARK(BM_RenderMatchFrame)->Unit(benchmark::kMillisecond);

// A frame of a real match, 20 s in with the bot playing: the level's fish, the sharks, the HUD.
void BM_RenderPlayedMatchFrame(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  fs::path dir = fs::temp_directory_path() / ("sharkarena-render-match-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::Application::setPersistentDataPath(dir.string());
  engine::Screen::SetSize(1280, 720);
  {
    // The seed is fixed so that the match's random draws do not change from run to run.
    engine::Engine engine(engine::Engine::Config{6});
    engine::Network network(engine);
    engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
    BuildMainScene(engine.scene());
    engine.scene().createGameObject("AutoPlayer")->addComponent<AutoPlayer>();
    for (int i = 0; i < 60 * 60; ++i) {
      engine.frame(engine::HeadlessHost::kFrameSeconds);
      // The state is tested first, so the match clock is read only during play. The loop gives up
      // after 3600 frames.
      if (Launch::Instance()->gameState == GameplayState::Play && TimeCtrl::Instance()->_timeCount >= 20) break;
    }
    // The failure takes a branch and not an early return, so the singletons, data path and folder
    // below are still cleaned up.
    if (Launch::Instance()->gameState != GameplayState::Play) {
      state.SkipWithError("the match did not reach 20 s");
    } else {
      engine::OffscreenView view(1280, 720);
      engine::FrameDrawer frame(view.renderer(), view.text());
      for (int i = 0; i < 3; ++i) frame.DrawFrame(engine.scene(), engine.eventSystem());
      // Only the drawing repeats; the match stands still at the moment the loop above stopped.
      for (auto _ : state) frame.DrawFrame(engine.scene(), engine.eventSystem());
      state.counters["draws"] = view.renderer().lastDrawCalls();
      state.counters["meshes"] = frame.world().lastDrawn();
    }
  }
  ISingleton::DestroyAll();
  // The path is cleared because its folder is about to be deleted, and a later benchmark in this
  // process must not inherit it.
  engine::Application::setPersistentDataPath("");
  fs::remove_all(dir);
}
BENCHMARK(BM_RenderPlayedMatchFrame)->Unit(benchmark::kMillisecond);

}  // namespace
