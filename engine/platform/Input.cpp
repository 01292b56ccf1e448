/*
 * Collects host input in a queue and hands it to the game one frame at a time. InputMapper turns
 * host events into y-up drawable pixels, pointer ids and key changes, and pushes them through
 * Input into the shared state. TakeEvents moves the queue out and derives the held and
 * just-pressed keys from it, so a pushed key shows in GetKey only after the next take. The stick
 * and the mouse position are updated at once, without waiting for that take.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <array>

#include "engine/platform/Replay.h"

namespace engine {

namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
struct InputState {
  Input::Frame queued;
  std::array<bool, kKeys> held{};
  // Set only where a key goes from up to down in a take, and cleared at the start of the next one.
  std::array<bool, kKeys> downThisFrame{};
  Vector2 stick;
  Vector2 mouse;
};
InputState& S() {
  static InputState s;
  return s;
}
size_t Index(KeyCode k) { return static_cast<size_t>(k); }
}  // namespace

void Input::PushPointer(PointerEvent e) {
  S().mouse = e.position;
  S().queued.pointers.push_back(e);
}

void Input::PushText(std::string utf8) {
  // Records how many keys were queued before this text, so the order between the two lists
  // survives: a text pushed after two keys gets 2.
  S().queued.textAt.push_back(static_cast<uint32_t>(S().queued.keys.size()));
  S().queued.texts.push_back(std::move(utf8));
}

void Input::PushFieldEdit(FieldEdit edit) { S().queued.fieldEdits.push_back(std::move(edit)); }

void Input::PushFocus(bool focused) { S().queued.focusChanges.push_back(focused); }

void Input::PushKey(KeyCode key, bool down) { S().queued.keys.emplace_back(key, down); }

bool Input::GetKey(KeyCode key) { return S().held[Index(key)]; }
bool Input::GetKeyDown(KeyCode key) { return S().downThisFrame[Index(key)]; }
void Input::ConsumeKeyDown(KeyCode key) { S().downThisFrame[Index(key)] = false; }

void Input::SetStick(Vector2 value) { S().stick = value; }
Vector2 Input::stick() { return S().stick; }
Vector2 Input::mousePosition() { return S().mouse; }

// One value, not a list: the last direction fed before a take wins, and a take without a feed
// hands out none.
void Input::FeedJoysticks(Vector2 direction) { S().queued.joystickFeed = direction; }

void Input::TakeEvents(Frame& out) {
  InputState& s = S();
  out.pointers.clear();
  out.texts.clear();
  out.keys.clear();
  out.textAt.clear();
  out.fieldEdits.clear();
  out.focusChanges.clear();
  // Swapping with the lists just emptied leaves the queue empty and lets both sides reuse their
  // storage.
  std::swap(out.pointers, s.queued.pointers);
  std::swap(out.texts, s.queued.texts);
  std::swap(out.keys, s.queued.keys);
  std::swap(out.textAt, s.queued.textAt);
  std::swap(out.fieldEdits, s.queued.fieldEdits);
  std::swap(out.focusChanges, s.queued.focusChanges);
  out.joystickFeed = s.queued.joystickFeed;
  s.queued.joystickFeed.reset();
  // Must come before the state below is derived, so that keys and mouse follow the events as this
  // call leaves them.
  Replay::TakeInput(out);
  for (const PointerEvent& e : out.pointers) s.mouse = e.position;
  s.downThisFrame.fill(false);
  for (const auto& [key, down] : out.keys) {
    // A repeated down of a held key is no new press. Down and up within one take still count as a
    // press, though the key ends up not held.
    if (down && !s.held[Index(key)]) s.downThisFrame[Index(key)] = true;
    s.held[Index(key)] = down;
  }
}

void Input::Reset() { S() = InputState{}; }

// ---- InputMapper

Vector2 ApplyDeadZone(Vector2 stick, float deadZone) {
  float m = stick.magnitude();
  if (m <= deadZone || m <= 0) return {};
  // Rescales the length so that it grows from 0 at the edge of the zone instead of jumping: with a
  // zone of 0.2, a length of 0.6 becomes 0.4 / 0.8 = 0.5. The direction is kept.
  float travel = std::min(1.0f, (m - deadZone) / (1 - deadZone));
  return stick * (travel / m);
}

Vector2 KeyDirection(bool left, bool right, bool up, bool down) {
  // Opposite keys cancel out: left, right and up together give (0, 1).
  Vector2 d{static_cast<float>(right) - static_cast<float>(left), static_cast<float>(up) - static_cast<float>(down)};
  // A diagonal is as long as a straight press: the shark does not swim faster sideways-up.
  return d.x != 0 && d.y != 0 ? d.normalized() : d;
}

void InputMapper::setViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  // An empty size would make the scales zero or divide by zero, so the last good one stays.
  if (windowWidth <= 0 || windowHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return;
  drawableWidth_ = static_cast<float>(drawableWidth);
  drawableHeight_ = static_cast<float>(drawableHeight);
  scaleX_ = drawableWidth_ / static_cast<float>(windowWidth);
  scaleY_ = drawableHeight_ / static_cast<float>(windowHeight);
}

Vector2 InputMapper::toPixels(float windowX, float windowY) const {
  // Window y runs down from the top, the result up from the bottom. With an 800x600 window on
  // 1600x1200 pixels, (100, 50) becomes (200, 1100).
  return {windowX * scaleX_, drawableHeight_ - windowY * scaleY_};
}

void InputMapper::handle(const HostInputEvent& e) {
  using Kind = HostInputEvent::Kind;
  switch (e.kind) {
    case Kind::MouseDown:
    case Kind::MouseMove:
    case Kind::MouseUp: {
      mouse_ = toPixels(e.x, e.y);
      if (e.kind == Kind::MouseDown) mouseDown_ = true;
      // A move with no button held still updates the pointer position (hover), but the event
      // system only cares about moves of a held pointer.
      if (e.kind == Kind::MouseUp) {
        if (!mouseDown_) return;  // pressed outside the window, released inside
        mouseDown_ = false;
      }
      auto type = e.kind == Kind::MouseDown ? PointerEvent::Type::Down
                  : e.kind == Kind::MouseUp ? PointerEvent::Type::Up
                                            : PointerEvent::Type::Move;
      Input::PushPointer({type, 0, mouse_});
      break;
    }
    case Kind::FingerDown:
    case Kind::FingerMove:
    case Kind::FingerUp: finger(e); break;
    case Kind::Key: key(e.key, e.down); break;
    case Kind::Text:
      if (!e.text.empty()) Input::PushText(std::string(e.text));
      break;
    case Kind::PadAxis: {
      float v = std::clamp(e.value, -1.0f, 1.0f);
      if (e.axis == 0) pad_.x = v;
      if (e.axis == 1) pad_.y = -v;  // pads report down as positive; the UI's y is up
      // Axes arrive one at a time, so the raw pair is kept and the zone is applied to the length
      // of both together.
      Input::SetStick(ApplyDeadZone(pad_, kPadDeadZone));
      break;
    }
    case Kind::PadRemoved:
      pad_ = {};
      Input::SetStick({});
      break;
  }
}

void InputMapper::finger(const HostInputEvent& e) {
  using Kind = HostInputEvent::Kind;
  // Finger positions are fractions of the window, so they scale by the drawable size directly,
  // with y flipped.
  Vector2 p{e.x * drawableWidth_, (1 - e.y) * drawableHeight_};
  auto held = std::find_if(fingers_.begin(), fingers_.end(), [&](const HeldFinger& f) { return f.finger == e.finger; });
  if (e.kind == Kind::FingerDown) {
    if (held != fingers_.end()) return;  // a second down for the same finger: keep the first
    // Pointer ids 1, 2, ... (0 is the mouse), the lowest free one, so ids stay small.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const HeldFinger& f) { return f.id == id; })) ++id;
    fingers_.push_back({e.finger, id, p});
    Input::PushPointer({PointerEvent::Type::Down, id, p});
    return;
  }
  if (held == fingers_.end()) return;  // touched down before the window had focus
  held->position = p;
  Input::PushPointer({e.kind == Kind::FingerUp ? PointerEvent::Type::Up : PointerEvent::Type::Move, held->id, p});
  // Comes last because the event above still reads the id through this entry; erasing it frees the
  // id for the next finger.
  if (e.kind == Kind::FingerUp) fingers_.erase(held);
}

void InputMapper::key(KeyCode k, bool down) {
  switch (k) {
    case KeyCode::Left: case KeyCode::A: left_ = down; break;
    case KeyCode::Right: case KeyCode::D: right_ = down; break;
    case KeyCode::Up: case KeyCode::W: up_ = down; break;
    case KeyCode::Down: case KeyCode::S: down_ = down; break;
    default: break;
  }
  if (k != KeyCode::None) Input::PushKey(k, down);
}

// Ends every press as if the user had let go, through the same queue. As the mouse and finger
// records are cleared too, a real release arriving later is dropped by handle() or finger() and
// not reported twice.
void InputMapper::releaseAll() {
  for (size_t i = 1; i < kKeys; ++i) {
    auto k = static_cast<KeyCode>(i);
    if (Input::GetKey(k)) Input::PushKey(k, false);
  }
  left_ = right_ = up_ = down_ = false;
  if (mouseDown_) Input::PushPointer({PointerEvent::Type::Up, 0, mouse_});
  mouseDown_ = false;
  for (const HeldFinger& f : fingers_) Input::PushPointer({PointerEvent::Type::Up, f.id, f.position});
  fingers_.clear();
}

Vector2 InputMapper::externalStick() const {
  Vector2 v = KeyDirection(left_, right_, up_, down_) + ApplyDeadZone(pad_, kPadDeadZone);
  float m = v.magnitude();
  // Caps the sum of keys and pad at length 1 but leaves shorter ones alone: right key plus full
  // right pad gives 1, a half-pushed pad stays a partial push.
  return m > 1 ? v / m : v;
}

void InputMapper::feedJoysticks(bool typing) {
  // While the user types, letters such as W or A must not steer, so only the pad counts.
  Vector2 v = typing ? ApplyDeadZone(pad_, kPadDeadZone) : externalStick();
  bool active = v != Vector2{};
  if (!active && !externalActive_) return;  // the pointer has the stick
  // Remembering the last state lets one zero through after keys or pad are released, which brings
  // the joystick back to rest; later idle calls feed nothing.
  externalActive_ = active;
  Input::FeedJoysticks(v);
}

}  // namespace engine
