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
class Selectable;
class Transform;
class Joystick;

/// Turns the frame's input into UI events: a press goes to the topmost graphic under it on the
/// screen canvases (by canvas sorting order, then tree order) and from there to the nearest
/// handler at or above it that accepts presses; drags and the release go to the same handler,
/// and a release over it is a click. Typed text and editing keys go to the focused input field.
///
/// Keys and pads reach the buttons through a selection: Tab (Shift+Tab back) walks the buttons
/// that can be pressed now in reading order, the arrows (a pad's D-pad) go to the nearest one that
/// way, and Return, Space or a pad's A press the selected one. "Can be pressed now" is what a
/// pointer could press: active, interactable and the topmost handler at its own centre, so a
/// pop-up's blocker leaves only the pop-up's buttons and a folded panel's mask hides its own.
class EventSystem {
 public:
  void registerCanvas(Canvas* canvas);
  void unregisterCanvas(Canvas* canvas);

  /// The topmost raycast-target graphic at a screen point, or null.
  [[nodiscard]] Graphic* Raycast(Vector2 screenPoint) const;

  /// Handles the input queued since the last frame; the loop calls it after the host's input.
  void process();
  /// The input process() took this frame (the engine reads the focus changes from it).
  [[nodiscard]] const Input::Frame& frameInput() const noexcept { return frame_; }

  void setFocus(InputField* field);
  void clearFocus(InputField* field);
  [[nodiscard]] InputField* focused() const { return focus_.get(); }
  /// The handler the mouse rests on, or null.
  [[nodiscard]] Component* hovered() const { return hovered_.get(); }

  /// The button (or field) that keys and pads act on; null for none.
  [[nodiscard]] Selectable* selected() const { return selected_.get(); }
  void setSelected(Selectable* selectable);
  /// Selects the default of what `root` holds: the last active selectable marked
  /// `defaultSelected` in tree order (the topmost drawn), else keeps the selection. Windows call
  /// it when they open and panels when they show.
  void selectDefaultIn(const Transform& root);
  /// Whether the selection is shown (a focus ring): after a navigation key, not after a press of
  /// a pointer, so mouse and touch players see no ring.
  [[nodiscard]] bool focusVisible() const noexcept { return focusVisible_; }
  /// Whether a pointer could press `s` now (see the class comment).
  [[nodiscard]] bool reachable(const Selectable& s) const;
  /// The text field a pointer could press now (the first in tree order), or null: the one a
  /// page's own text box stands over.
  [[nodiscard]] InputField* textFieldOnScreen();
  /// Drops this frame's pointer and button input and lets go of pressed handlers without a
  /// click (the game is paused: only the pause keys count).
  void setPaused(bool paused);

  /// The screen canvases in drawing order (the renderer draws them so).
  void screenCanvases(std::vector<Canvas*>& out) const;

 private:
  void pointer(const PointerEvent& e);
  void key(KeyCode k);
  void fieldEdit(const FieldEdit& e);
  /// Selection keys when no field is being edited; true when the key was used.
  bool navigate(KeyCode k);
  void releaseAll();
  /// The selectables a pointer could press now, in reading order (into candidates_).
  void gatherCandidates();
  [[nodiscard]] Selectable* nearest(Vector2 from, Vector2 direction) const;
  [[nodiscard]] Component* handlerAt(Vector2 screenPoint) const;
  void hover(Component* target);

  std::vector<Canvas*> canvases_;  // registered on awake, removed on destroy
  std::map<int, Weak<Component>> pressed_;
  std::map<int, Vector2> pressPositions_;
  Weak<InputField> focus_;
  Weak<Component> hovered_;
  // Raycast's list of canvases, kept so that a mouse moving over a match and the focus ring
  // allocate nothing.
  mutable std::vector<Canvas*> roots_;
  Weak<Selectable> selected_;
  bool focusVisible_ = false;
  bool paused_ = false;
  std::vector<Selectable*> candidates_;
  std::vector<InputField*> fields_;  // kept: the page asks every frame
  Input::Frame frame_;
  std::vector<Joystick*> joysticks_;  // kept: the feed's pass reuses it every frame
};

}  // namespace engine
