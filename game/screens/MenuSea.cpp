#include "game/screens/MenuSea.h"

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// The sea's camera looks at x = 0 from 16 units with a 60-degree view: a landscape screen sees
// about 16 units either side, a portrait one 5. Swimmers loop over a wider stretch, so they come
// in from off the screen on both.
constexpr float kFishLoop = 48;
constexpr float kSharkLoop = 64;
constexpr float kBubbleRise = 20;
constexpr float kBubbleFloor = 14;

// A number in [0, 1) from an index: the swimmers' lanes and speeds differ without a random
// stream (one drawn from here would move every seeded match's draws).
float Spread(int i, int salt) {
  auto h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(salt) * 40503u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

float Wrap(float x, float length) { return x - length * std::floor(x / length); }

}  // namespace

MenuSea::MenuSea() = default;

MenuSea::~MenuSea() {
  if (engine::WorldRenderer::backdrop() == scene_.get() && scene_) engine::WorldRenderer::SetBackdrop(nullptr);
}

void MenuSea::awake() {
  canvas_ = gameObject().getComponent<engine::Canvas>();
  auto sea = engine::Resources::LoadTemplate(seaTemplate);
  if (!sea) {
    engine::Log::Error("MenuSea: no sea template " + seaTemplate + "; the main screen keeps its plain background");
    return;
  }
  scene_ = std::make_unique<engine::Scene>();
  engine::GameObject* root = engine::Instantiate(*sea, *scene_);
  if (!root) return;
  int fish = 0, bubbles = 0;
  for (engine::Transform* child : root->transform().children()) {
    const std::string& name = child->gameObject().name;
    Swimmer s;
    s.transform = child;
    if (name.starts_with("fish")) {
      s.kind = Swimmer::Kind::Fish;
      // Lanes spread down the view, every other fish the other way, at 1.2 to 2.4 units a second.
      s.depth = 16.5f + 13.5f * Spread(fish, 1);
      s.speed = (fish % 2 ? -1.0f : 1.0f) * (1.2f + 1.2f * Spread(fish, 2));
      s.phase = Spread(fish, 3);
      ++fish;
    } else if (name == "shark") {
      s.kind = Swimmer::Kind::Shark;
      s.depth = 22;
      s.speed = 2.2f;
      s.phase = 0.36f;  // in view, left of the middle, a second after start-up
    } else if (name.starts_with("bubble")) {
      s.kind = Swimmer::Kind::Bubble;
      s.depth = -14 + 28 * Spread(bubbles, 4);  // here the column's x
      s.speed = 1.0f + 0.8f * Spread(bubbles, 5);
      s.phase = Spread(bubbles, 6);
      ++bubbles;
    } else {
      continue;
    }
    swimmers_.push_back(s);
  }
  Pose(0);
}

bool MenuSea::shown() const noexcept { return showing_; }

void MenuSea::Show(bool show) {
  if (show == showing_ || !scene_) return;
  showing_ = show;
  engine::WorldRenderer::SetBackdrop(show ? scene_.get() : nullptr);
  for (const auto& cover : _covers) {
    if (engine::Image* image = cover.get()) image->setEnabled(!show);
  }
}

void MenuSea::Pose(float seconds) {
  for (const Swimmer& s : swimmers_) {
    float x = 0, y = 0, dy = 0;
    switch (s.kind) {
      case Swimmer::Kind::Fish:
      case Swimmer::Kind::Shark: {
        const float loop = s.kind == Swimmer::Kind::Shark ? kSharkLoop : kFishLoop;
        const float travelled = Wrap(s.phase * loop + std::fabs(s.speed) * seconds, loop);
        x = s.speed > 0 ? -loop / 2 + travelled : loop / 2 - travelled;
        const float bob = s.kind == Swimmer::Kind::Shark ? 0.8f : 0.35f, rate = s.kind == Swimmer::Kind::Shark ? 0.35f : 0.9f;
        y = s.depth + bob * std::sin(rate * seconds + s.phase * kTwoPi);
        dy = bob * rate * std::cos(rate * seconds + s.phase * kTwoPi);
        s.transform->setPositionAndRotation({x, y, 0}, engine::Quaternion::LookRotationInPlane({s.speed, dy}));
        break;
      }
      case Swimmer::Kind::Bubble:
        y = kBubbleFloor + Wrap(s.phase * kBubbleRise + s.speed * seconds, kBubbleRise);
        x = s.depth + 0.25f * std::sin(2.1f * seconds + s.phase * kTwoPi);
        s.transform->setPosition({x, y, -0.5f});
        break;
    }
  }
}

void MenuSea::lateUpdate() {
  engine::Canvas* canvas = canvas_.get();
  const bool open = canvas && canvas->enabled() && gameObject().activeInHierarchy();
  Show(open);
  if (open) Pose(engine::Time::unscaledTime());
}

void MenuSea::onDisable() { Show(false); }

void MenuSea::onDestroy() { Show(false); }
