/*
 * Works out a widget's state on demand from its own flags, the canvas groups above it and the
 * event system's selection; pointer clicks and the selection keys both end in Press.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::awake() {
  if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
}

bool Selectable::IsInteractable() const { return interactable && GroupStateOf(transform()).interactable; }

bool Selectable::isSelected() const {
  return Engine::Exists() && Engine::Get().eventSystem().selected() == this;
}

bool Selectable::isHighlighted() const { return isSelected() && Engine::Get().eventSystem().focusVisible(); }

Color Selectable::currentTint() const {
  // The order ranks the states: a widget disabled while held shows disabledColor, and a held one
  // ignores hover.
  if (!IsInteractable()) return disabledColor;
  if (pressed_) return pressedColor;
  return hovered_ || isHighlighted() ? hoveredColor : normalColor;
}

void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::onPointerClick(const PointerEventData&) { Press(); }

}  // namespace engine
