#include "sdk/mediation/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace sdk::mediation {

namespace {

// Show builds another overlay whenever this weak reference yields null.
engine::Weak<AdOverlay> overlay;

engine::RectTransform* Child(engine::Transform* parent, const char* name, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 pos, engine::Vector2 size) {
  engine::GameObject* go = engine::Engine::Get().scene().createGameObject(name, parent);
  auto* rt = go->addComponent<engine::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

engine::Text* Label(engine::RectTransform* rt, const char* text, int size, engine::Color color) {
  auto* t = rt->gameObject().addComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  return t;
}

void Sliced(engine::Image* image, const char* sprite, engine::Color color) {
  image->color = color;
  image->sprite = engine::Resources::LoadSprite(sprite);
  if (image->sprite) image->type = engine::Image::Type::Sliced;
  else image->color.a *= 0.3f;  // without the sprite a plain box, as faint as the backdrop allows
}

}  // namespace

AdOverlay* AdOverlay::Build() {
  engine::Scene& scene = engine::Engine::Get().scene();
  engine::GameObject* root = scene.createGameObject("AdOverlay");
  root->addComponent<engine::RectTransform>();
  root->addComponent<engine::Canvas>()->sortingOrder = 1000;  // above every screen of the game
  engine::KeepOnSceneLoad(root);
  auto* self = root->addComponent<AdOverlay>();

  engine::Transform* t = &root->transform();
  auto* backdrop = Child(t, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  backdrop->gameObject().addComponent<engine::Image>()->color = {0.05f, 0.06f, 0.08f, 0.96f};
  // As wide as the screen less a margin: the rewarded video's line is longer than a portrait
  // canvas is wide, and wraps onto a second line before it is drawn smaller.
  self->title = Label(Child(t, "Title", {0, 0.5f}, {1, 0.5f}, {0, 200}, {-120, 240}), "Advertisement", 80,
                      engine::Color::white());
  self->title->maxLines = 2;
  auto* countdown = Child(t, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {600, 200});
  // The game's own panel behind the countdown and its button look for Close, when it packs them.
  Sliced(countdown->gameObject().addComponent<engine::Image>(), "Atlas/ui/panel", engine::Color::white());
  self->countdown = Label(countdown, "", 150, {1, 0.82f, 0.3f, 1});
  auto* close = Child(t, "Close", {1, 1}, {1, 1}, {-110, -90}, {160, 120});
  Sliced(close->gameObject().addComponent<engine::Image>(), "Atlas/ui/button", {0.37f, 0.44f, 0.52f, 1});
  self->closeButton = close->gameObject().addComponent<engine::Button>();
  self->closeButton->onClick.AddListener([] { Mediation::Close(); });
  Label(Child(&close->transform(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Close", 48, engine::Color::white());
  return self;
}

void AdOverlay::Show(const std::optional<ShowingAd>& ad) {
  AdOverlay* self = overlay.get();
  if (!ad) {
    if (self && self->gameObject().activeSelf()) self->gameObject().setActive(false);
    return;
  }
  if (!self) {
    self = Build();
    overlay = self;
  }
  if (!self->gameObject().activeSelf()) {
    self->gameObject().setActive(true);
    // No clamped countdown equals -1 and no ad matches an empty kind, so both labels are refreshed
    // below even if the next ad repeats the last one's values.
    self->shownSeconds_ = -1;
    self->shownKind_.reset();
  }
  if (self->shownKind_ != ad->kind) {
    self->shownKind_ = ad->kind;
    if (engine::Text* title = self->title.get()) {
      title->text = ad->kind == AdKind::RewardedVideo ? "Advertisement: watch to the end for your reward"
                                                      : "Advertisement";
    }
  }
  double left = ad->openedAt + ad->length - static_cast<double>(engine::Time::unscaledTime());
  // Rounding up shows 5 with 4.2 seconds left and reaches 0 only when the time is up; the clamp
  // holds 0 if the ad stays on screen past its length.
  int seconds = static_cast<int>(std::ceil(std::max(0.0, left)));
  if (seconds != self->shownSeconds_) {  // the label changes once a second, not every frame
    self->shownSeconds_ = seconds;
    if (engine::Text* c = self->countdown.get()) c->text = std::to_string(seconds);
  }
}

}  // namespace sdk::mediation
