#include "engine/platform/Input.h"

#include <array>

namespace engine {

namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::F11) + 1;
struct InputState {
  Input::Frame queued;
  std::array<bool, kKeys> held{};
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

void Input::PushText(std::string utf8) { S().queued.texts.push_back(std::move(utf8)); }

void Input::PushKey(KeyCode key, bool down) { S().queued.keys.emplace_back(key, down); }

bool Input::GetKey(KeyCode key) { return S().held[Index(key)]; }
bool Input::GetKeyDown(KeyCode key) { return S().downThisFrame[Index(key)]; }

void Input::SetStick(Vector2 value) { S().stick = value; }
Vector2 Input::stick() { return S().stick; }
Vector2 Input::mousePosition() { return S().mouse; }

void Input::TakeEvents(Frame& out) {
  InputState& s = S();
  out.pointers.clear();
  out.texts.clear();
  out.keys.clear();
  std::swap(out.pointers, s.queued.pointers);
  std::swap(out.texts, s.queued.texts);
  std::swap(out.keys, s.queued.keys);
  s.downThisFrame.fill(false);
  for (const auto& [key, down] : out.keys) {
    if (down && !s.held[Index(key)]) s.downThisFrame[Index(key)] = true;
    s.held[Index(key)] = down;
  }
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine
