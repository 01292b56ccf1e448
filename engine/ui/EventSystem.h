#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/platform/Input.h"

namespace engine {

class Canvas;
class Component;
class Graphic;
class InputField;
class Joystick;

/// Turns the frame's input into UI events: a press goes to the topmost graphic under it on the
/// screen canvases (by canvas sorting order, then tree order) and from there to the nearest
/// handler at or above it that accepts presses; drags and the release go to the same handler,
/// and a release over it is a click. Typed text and editing keys go to the focused input field.
class EventSystem {
 public:
  void registerCanvas(Canvas* canvas);
  void unregisterCanvas(Canvas* canvas);

  /// The topmost raycast-target graphic at a screen point, or null.
  [[nodiscard]] Graphic* Raycast(Vector2 screenPoint) const;

  /// Handles the input queued since the last frame; the loop calls it after the host's input.
  void process();

  void setFocus(InputField* field);
  void clearFocus(InputField* field);
  [[nodiscard]] InputField* focused() const { return focus_.get(); }

  /// The screen canvases in drawing order (the renderer draws them so).
  void screenCanvases(std::vector<Canvas*>& out) const;

 private:
  void pointer(const PointerEvent& e);
  void key(KeyCode k);
  [[nodiscard]] Component* handlerAt(Vector2 screenPoint) const;

  std::vector<Canvas*> canvases_;  // registered on awake, removed on destroy
  std::map<int, Weak<Component>> pressed_;
  std::map<int, Vector2> pressPositions_;
  Weak<InputField> focus_;
  Input::Frame frame_;
  std::vector<Joystick*> joysticks_;  // kept: the feed's pass reuses it every frame
};

}  // namespace engine
