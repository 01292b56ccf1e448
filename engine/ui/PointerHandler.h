#pragma once
#include "engine/core/Vector2.h"

namespace engine {

/// What the event system tells a pressed element.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, origin bottom left
  Vector2 pressPosition;  // where the press began
};

/// A UI component that takes pointer presses (buttons, the joystick, input fields). The event
/// system gives a press to the nearest handler at or above the topmost graphic hit.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// Whether it takes presses now (interactable, not inside a non-interactable group).
  [[nodiscard]] virtual bool acceptsPointer() const = 0;
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onDrag(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
  /// Released over the same element it was pressed on.
  virtual void onPointerClick(const PointerEventData&) {}
  /// The mouse came to rest over it, or left it (fingers do not hover).
  virtual void onPointerEnter() {}
  virtual void onPointerExit() {}
};

}  // namespace engine
