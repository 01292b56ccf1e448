#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class RectTransform;

/// The on-screen stick: dragging inside its background moves the handle and sets a direction
/// whose horizontal and vertical values lie in [-1, 1]; releasing returns it to zero. Inside
/// the dead zone it reads zero. Keys and a gamepad stick can drive it too (external input),
/// when no finger is on it.
class Joystick : public Component, public PointerHandler {
 public:
  enum class AxisOptions { Both, Horizontal, Vertical };

  /// How far the handle travels, as a fraction of the background's radius.
  float handleRange = 1;
  /// Input shorter than this (0..1) reads as zero.
  float deadZone = 0;
  AxisOptions axisOptions = AxisOptions::Both;
  Weak<RectTransform> background;  // this object's rectangle when not set
  Weak<RectTransform> handle;

  [[nodiscard]] float Horizontal() const noexcept { return input_.x; }
  [[nodiscard]] float Vertical() const noexcept { return input_.y; }
  [[nodiscard]] Vector2 Direction() const noexcept { return input_; }
  [[nodiscard]] bool isHeld() const noexcept { return held_; }
  /// Lets go of the drag under way, as if the finger had lifted: the stick centres and the
  /// pointer's further moves are ignored until it is pressed on the stick again (a panel that
  /// opens over the stick ends the drag that began under it).
  void Release();

  /// Input from keys or a gamepad, clamped to the unit circle; ignored while a pointer holds it.
  void SetExternalInput(Vector2 value);

  [[nodiscard]] bool acceptsPointer() const override { return isActiveAndEnabled(); }
  void onPointerDown(const PointerEventData& e) override;
  void onDrag(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;

 protected:
  void awake() override;
  void onDisable() override;

 private:
  void apply(Vector2 raw);

  Vector2 input_;
  bool held_ = false;
};

}  // namespace engine
