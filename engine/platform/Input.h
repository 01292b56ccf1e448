#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

/// A press, move or release of a mouse button or a finger, in screen pixels with the origin at
/// the bottom left (y up, like the UI).
struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type = Type::Down;
  int id = 0;  // 0 for the mouse; one id per finger
  Vector2 position;
};

/// Keys and pad buttons the game and the UI read. A pad's D-pad arrives as the arrows, A as
/// Return, B and Back as Escape and Start as Pause. New codes go at the end: recorded input
/// stores them as numbers.
enum class KeyCode {
  None, Left, Right, Up, Down, W, A, S, D, Space, Return, Escape, Backspace, Delete, Home, End, Tab, F11,
  P, Pause, Shift,
  Count,  // not a key: the number of codes
};

/// An edit made in the page's own text box, which stands over the text field on the screen so
/// that a phone's keyboard, an IME and paste work: it took the focus, its whole text is now
/// `text`, or it let the focus go.
struct FieldEdit {
  enum class Kind { Focus, Text, Blur };
  Kind kind = Kind::Text;
  std::string text;
};

/// What the player does, fed by the host (window events), by tests and by the autoplay bot, and
/// read once per frame by the event system and the game.
class Input {
 public:
  static void PushPointer(PointerEvent e);
  /// Typed text; it keeps its place among the keys pushed around it.
  static void PushText(std::string utf8);
  static void PushKey(KeyCode key, bool down);
  static void PushFieldEdit(FieldEdit edit);
  /// The host's window (or page) lost or regained the player's attention (focus, sight): the
  /// engine pauses or resumes in the frame that takes it.
  static void PushFocus(bool focused);

  /// Held now.
  [[nodiscard]] static bool GetKey(KeyCode key);
  /// Pressed during this frame, and not used by the UI (an input field's editing keys).
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  /// The UI took this frame's press of `key`: GetKeyDown reads false for the rest of the frame,
  /// so Escape that ends a text edit does not also leave a screen.
  static void ConsumeKeyDown(KeyCode key);

  /// A gamepad's left stick, each axis in [-1, 1]; zero without a gamepad.
  static void SetStick(Vector2 value);
  [[nodiscard]] static Vector2 stick();

  /// The last known pointer position.
  [[nodiscard]] static Vector2 mousePosition();

  /// A direction for every active on-screen stick from the keys, a pad or the bot, taken with
  /// the frame's events: the last one given before the event system's next pass counts.
  static void FeedJoysticks(Vector2 direction);

  // ---- for the event system
  struct Frame {
    std::vector<PointerEvent> pointers;
    std::vector<std::string> texts;
    std::vector<std::pair<KeyCode, bool>> keys;
    /// For each text, how many of the keys came before it: "Yo", Backspace, "u" in one frame
    /// must not read as "You" then Backspace.
    std::vector<uint32_t> textAt;
    std::vector<FieldEdit> fieldEdits;
    std::vector<bool> focusChanges;  // in order; the last one holds
    std::optional<Vector2> joystickFeed;
  };
  /// Moves the events queued since the last call into `out` (whose buffers are reused). This is
  /// the one point every host's input passes: a recording notes it here, and a replay puts the
  /// recorded frame's input in its place.
  static void TakeEvents(Frame& out);
  /// Forgets everything (between tests and engines).
  static void Reset();
};

class Joystick;
class Scene;

/// An input event as a window host receives it, in its own terms (no SDL types), so that the
/// mapping to the engine's input can be driven and tested without a window.
struct HostInputEvent {
  enum class Kind {
    MouseDown, MouseMove, MouseUp,     // x, y: window coordinates (origin top left)
    FingerDown, FingerMove, FingerUp,  // x, y: 0..1 of the window (origin top left); finger
    Key,                               // key, down, repeat
    Text,                              // text (UTF-8, only valid during the call)
    PadAxis,                           // axis 0 = left stick x, 1 = left stick y (down positive); value in [-1, 1]
    PadRemoved,                        // the pad's stick goes back to rest
  };
  Kind kind = Kind::MouseMove;
  float x = 0, y = 0;
  int64_t finger = 0;
  KeyCode key = KeyCode::None;
  bool down = false;
  bool repeat = false;
  int axis = 0;
  float value = 0;
  std::string_view text;
};

/// Turns a host's input events into the engine's input: pointers in drawable pixels with y up
/// (through the window-to-drawable scale of a high-DPI screen), keys, typed text, and a
/// direction for the on-screen stick from the arrow keys, WASD and a gamepad's left stick.
class InputMapper {
 public:
  /// Gamepad stick travel (0..1) that reads as rest: worn sticks do not centre exactly.
  static constexpr float kPadDeadZone = 0.2f;

  /// The window's size in window coordinates and its drawable size in pixels.
  void setViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  void handle(const HostInputEvent& e);
  /// Releases everything held (focus went elsewhere: the key-ups will never come).
  void releaseAll();

  /// The direction the keys and the pad give now, within the unit circle, y up.
  [[nodiscard]] Vector2 externalStick() const;
  /// Hands the external direction to every active on-screen stick (Input::FeedJoysticks) while
  /// keys or the pad are in use, and rest once when they are let go, so that the pointer has
  /// the stick to itself again. `typing` (an input field has focus) mutes the keys.
  void feedJoysticks(bool typing);

 private:
  struct HeldFinger {
    int64_t finger = 0;
    int id = 0;
    Vector2 position;
  };
  [[nodiscard]] Vector2 toPixels(float windowX, float windowY) const;
  void finger(const HostInputEvent& e);
  void key(KeyCode k, bool down);

  float scaleX_ = 1, scaleY_ = 1;
  float drawableWidth_ = 1280, drawableHeight_ = 720;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  Vector2 pad_;       // raw left stick, y up
  bool mouseDown_ = false;
  Vector2 mouse_;
  std::vector<HeldFinger> fingers_;
  bool externalActive_ = false;  // the last feed was not rest
};

/// A radial dead zone: rest inside `deadZone`, then the travel beyond it rescaled to 0..1.
[[nodiscard]] Vector2 ApplyDeadZone(Vector2 stick, float deadZone);
/// The direction of held arrow/WASD keys: each axis -1, 0 or 1, diagonals normalised.
[[nodiscard]] Vector2 KeyDirection(bool left, bool right, bool up, bool down);

}  // namespace engine
