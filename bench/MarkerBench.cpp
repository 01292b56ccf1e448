// The placing of the rivals' marker names before a drawn frame, at the default six rivals and
// at 16 times as many, while every marker moves and while nothing moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/MarkerLayer.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/world/sharks/SharkProxy.h"

namespace {

struct MarkerScene {
  explicit MarkerScene(int rivals) {
    engine::Scene& scene = engine.scene();
    engine::GameObject* canvas = scene.createGameObject("HUD");
    canvas->addComponent<engine::RectTransform>();
    canvas->addComponent<engine::Canvas>();
    engine::GameObject* layerObject = scene.createGameObject("Markers", &canvas->transform());
    auto* layerRect = layerObject->addComponent<engine::RectTransform>();
    layerRect->anchorMin = {0, 0};
    layerRect->anchorMax = {1, 1};
    layerRect->sizeDelta = {0, 0};
    layer = layerObject->addComponent<MarkerLayer>();
    player = scene.createGameObject("Player")->addComponent<SharkProxy>();
    for (int i = 0; i < rivals; ++i) {
      // The name's home is read when the marker wakes, so the marker is built whole first.
      engine::Scene::ActivationBatch batch(scene);
      engine::GameObject* go = scene.createGameObject("Cover", &layerObject->transform());
      go->addComponent<engine::RectTransform>()->sizeDelta = {64, 64};
      engine::GameObject* arrow = scene.createGameObject("Arrow", &go->transform());
      auto* arrowRect = arrow->addComponent<engine::RectTransform>();
      arrowRect->anchoredPosition = {24, 0};
      arrowRect->sizeDelta = {40, 40};
      engine::GameObject* name = scene.createGameObject("Name", &go->transform());
      auto* nameRect = name->addComponent<engine::RectTransform>();
      nameRect->anchoredPosition = {-110, 0};
      nameRect->sizeDelta = {220, 56};
      auto* marker = go->addComponent<NameAIUIProxy>();
      marker->img = arrow->addComponent<engine::Image>();
      marker->nameTxt = name->addComponent<engine::Text>();
      marker->sizeX = 760;
      marker->sizeY = 440;
      marker->sharkProxy = player;
      markers.push_back(marker);
      targets.push_back(&scene.createGameObject("Rival")->transform());
    }
    for (NameAIUIProxy* marker : markers) marker->Init(engine::Color::white(), "Apocalypse");
  }

  // Half the rivals in one crowd to the right, the rest around the player; `t` turns them.
  void Move(float t) {
    for (size_t i = 0; i < markers.size(); ++i) {
      const float a = i % 2 ? 0.02f * static_cast<float>(i) + t : 0.7f * static_cast<float>(i) + t;
      targets[i]->setPosition({10 * std::cos(a), 10 * std::sin(a), 0});
      markers[i]->OnUpdate(*targets[i]);
    }
  }

  engine::Engine engine;
  MarkerLayer* layer = nullptr;
  SharkProxy* player = nullptr;
  std::vector<NameAIUIProxy*> markers;
  std::vector<engine::Transform*> targets;
};

void BM_ArrangeMarkerNames(benchmark::State& state) {
  MarkerScene scene(static_cast<int>(state.range(0)));
  const bool moving = state.range(1) != 0;
  float t = 0;
  for (auto _ : state) {
    if (moving) scene.Move(t += 0.01f);
    scene.layer->ArrangeNames();
  }
  state.SetLabel(moving ? "every marker moves" : "nothing moves");
}
BENCHMARK(BM_ArrangeMarkerNames)->Args({6, 1})->Args({96, 1})->Args({6, 0})->Args({96, 0});

}  // namespace
