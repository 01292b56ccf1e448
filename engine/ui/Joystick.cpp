/*
 * Turns a pointer's offset from the background's centre into a direction no longer than 1. Pointer
 * and external input both end in apply(), which stores the direction and places the handle; held_
 * decides which of the two is heard.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Joystick::awake() {
  if (!background) background = dynamic_cast<RectTransform*>(&transform());
}

void Joystick::onDisable() {
  held_ = false;
  apply({});
}

void Joystick::onPointerDown(const PointerEventData& e) {
  held_ = true;
  // The press itself counts as a first drag; held_ must already be set or onDrag would ignore it.
  onDrag(e);
}

void Joystick::onDrag(const PointerEventData& e) {
  if (!held_) return;
  RectTransform* bg = background.get();
  if (!bg) return;
  Vector2 center = bg->worldCenter();
  // The background's radius in screen pixels, through any scaling above it.
  float radius = bg->rect().width * 0.5f * bg->lossyScale().x;
  if (radius <= 0) return;
  apply((e.position - center) / radius);
}

void Joystick::onPointerUp(const PointerEventData&) {
  held_ = false;
  apply({});
}

void Joystick::Release() {
  if (!held_) return;
  held_ = false;
  apply({});
}

void Joystick::SetExternalInput(Vector2 value) {
  if (!held_) apply(value);
}

void Joystick::apply(Vector2 raw) {
  if (axisOptions == AxisOptions::Horizontal) raw.y = 0;
  if (axisOptions == AxisOptions::Vertical) raw.x = 0;
  float m = raw.magnitude();
  // Only overlong input is shortened: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4) stays.
  if (m > 1) raw = raw / m;
  if (m < deadZone) raw = {};
  input_ = raw;
  if (RectTransform* h = handle.get()) {
    RectTransform* bg = background.get();
    float localRadius = bg ? bg->rect().width * 0.5f : 0;
    h->anchoredPosition = input_ * (localRadius * handleRange);
  }
}

}  // namespace engine
