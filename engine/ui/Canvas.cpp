/*
 * Scales screen canvases to the safe area and answers where a canvas sits among nested ones.
 * scaleFactor keeps its last result until an input changes, and screenSizeInCanvasUnits divides by
 * it. awake links the canvas to its RectTransform and registers it with the event system;
 * onDestroy undoes both.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Engine.h"
#include "engine/core/Trig.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Canvas::isRootCanvas() const {
  Transform* p = transform().parent();
  return !p || !p->gameObject().getComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    // No early exit: the climb goes on so the outermost canvas wins.
    if (Canvas* c = t->gameObject().getComponent<Canvas>()) root = c;
  }
  return root;
}

float Canvas::scaleFactor() const {
  if (renderMode != RenderMode::ScreenOverlay) return 1.0f;
  // The safe part of the screen: a phone's notch and home bar are no place for the UI.
  const int width = Screen::safeWidth(), height = Screen::safeHeight();
  const ScaleInputs inputs{width, height, referenceResolution, matchWidthOrHeight, minWidth};
  if (inputs == scaleInputs_) return scale_;
  scaleInputs_ = inputs;
  float sw = static_cast<float>(width) / referenceResolution.x;
  float sh = static_cast<float>(height) / referenceResolution.y;
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // Blending logs makes opposite ratios cancel: sw 2 and sh 0.5 at m 0.5 give 1, where a plain
  // average would give 1.25.
  float s = Trig::Exp2(Trig::Log2(sw) * (1 - m) + Trig::Log2(sh) * m);
  // The cap keeps width / s at or above minWidth: 1080 pixels with minWidth 1200 allow at most
  // 0.9.
  if (minWidth > 0) s = std::min(s, static_cast<float>(width) / minWidth);
  scale_ = s;
  return s;
}

Vector2 Canvas::screenSizeInCanvasUnits() const {
  float s = scaleFactor();
  return {static_cast<float>(Screen::safeWidth()) / s, static_cast<float>(Screen::safeHeight()) / s};
}

bool Canvas::visibleInHierarchy() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      if ((c->uiKinds() & kUiCanvas) && !c->enabled()) return false;
    }
  }
  return true;
}

void Canvas::awake() {
  drive(true);
  Engine::Get().eventSystem().registerCanvas(this);
}

void Canvas::onDestroy() {
  drive(false);
  Engine::Get().eventSystem().unregisterCanvas(this);
}

void Canvas::drive(bool on) {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  rt->ownCanvas_ = on ? this : nullptr;
  rt->rootCheckVersion_ = ~0ull;
}

}  // namespace engine
