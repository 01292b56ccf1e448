#pragma once
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

/// Base of the pressable widgets: interactable flag and the tint of the target graphic for
/// the normal, pressed and disabled looks.
class Selectable : public Component, public PointerHandler {
 public:
  Selectable() { markUiKind(kUiSelectable); }
  bool interactable = true;
  Weak<Graphic> targetGraphic;
  Color normalColor = Color::white();
  /// Lighter than normal: the pointer rests on it (above 1 brightens the target's colour).
  Color hoveredColor{1.12f, 1.12f, 1.12f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// While held, the widget and everything on it are drawn this much smaller about its centre.
  float pressedScale = 0.95f;
  /// Selected for keys and pads when its window or panel opens (EventSystem::selectDefaultIn).
  bool defaultSelected = false;

  /// Interactable and not inside a canvas group that forbids it.
  [[nodiscard]] bool IsInteractable() const;
  [[nodiscard]] bool isPressed() const noexcept { return pressed_; }
  [[nodiscard]] bool isHovered() const noexcept { return hovered_; }
  /// The event system marks the widget under the mouse; a keyboard focus can mark one too.
  void setHovered(bool hovered) noexcept { hovered_ = hovered; }
  /// The event system's selection: what Return, Space and a pad's A act on.
  [[nodiscard]] bool isSelected() const;
  /// Selected and shown so (the player is on keys or a pad): the look of a hovered button.
  [[nodiscard]] bool isHighlighted() const;
  /// The tint for the current state: disabled, pressed, hovered (or highlighted) or normal.
  [[nodiscard]] Color currentTint() const;

  [[nodiscard]] bool acceptsPointer() const override { return isActiveAndEnabled() && IsInteractable(); }
  void onPointerDown(const PointerEventData&) override { pressed_ = true; }
  void onPointerUp(const PointerEventData&) override { pressed_ = false; }
  void onPointerEnter() override { hovered_ = true; }
  void onPointerExit() override { hovered_ = false; }

 protected:
  void awake() override;
  // The hover stays: the event system still holds this as the widget under the mouse, and
  // tells it when the mouse leaves.
  void onDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
  bool hovered_ = false;
};

/// A button: onClick runs when a press is released over it.
class Button : public Selectable {
 public:
  Event<> onClick;

  /// Clicks it as the player would, if it is interactable.
  void Press();

  void onPointerClick(const PointerEventData&) override;
};

}  // namespace engine
