#pragma once
#include <string>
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

enum class KeyCode {
  None, Left, Right, Up, Down, W, A, S, D, Space, Return, Escape, Backspace, Delete, Home, End, Tab, F11,
};

/// What the player does, fed by the host (window events), by tests and by the autoplay bot, and
/// read once per frame by the event system and the game.
class Input {
 public:
  static void PushPointer(PointerEvent e);
  static void PushText(std::string utf8);
  static void PushKey(KeyCode key, bool down);

  /// Held now.
  [[nodiscard]] static bool GetKey(KeyCode key);
  /// Pressed during this frame.
  [[nodiscard]] static bool GetKeyDown(KeyCode key);

  /// A gamepad's left stick, each axis in [-1, 1]; zero without a gamepad.
  static void SetStick(Vector2 value);
  [[nodiscard]] static Vector2 stick();

  /// The last known pointer position.
  [[nodiscard]] static Vector2 mousePosition();

  // ---- for the event system
  struct Frame {
    std::vector<PointerEvent> pointers;
    std::vector<std::string> texts;
    std::vector<std::pair<KeyCode, bool>> keys;
  };
  /// Moves the events queued since the last call into `out` (whose buffers are reused).
  static void TakeEvents(Frame& out);
  /// Forgets everything (between tests and engines).
  static void Reset();
};

}  // namespace engine
