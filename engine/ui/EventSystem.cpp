#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Depth-first in tree order, so the last hit found is the one drawn on top.
void Walk(const Transform& t, Vector2 p, bool raycastsAllowed, Graphic*& hit) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components()) {
    if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->enabled()) return;
    if (auto* mask = dynamic_cast<const RectMask*>(c.get()); mask && mask->enabled()) {
      auto* rt = dynamic_cast<const RectTransform*>(&t);
      if (rt && !rt->contains(p)) return;  // clipped away: nothing below can be hit here
    }
    if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->enabled()) {
      raycastsAllowed = group->ignoreParentGroups ? group->blocksRaycasts : raycastsAllowed && group->blocksRaycasts;
    }
  }
  if (raycastsAllowed) {
    for (const auto& c : go.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled() || !g->raycastTarget) continue;
      RectTransform* rt = g->rectTransform();
      if (rt && rt->contains(p)) hit = g;
    }
  }
  for (const Transform* child : t.children()) Walk(*child, p, raycastsAllowed, hit);
}

}  // namespace

void EventSystem::registerCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void EventSystem::unregisterCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

void EventSystem::screenCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (Canvas* c : canvases_) {
    if (c->renderMode == RenderMode::ScreenOverlay && c->isRootCanvas()) out.push_back(c);
  }
  // An insertion sort: stable, in place (no temporary buffer every frame), and the list is a
  // handful of layer canvases.
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    size_t j = i;
    while (j > 0 && out[j - 1]->sortingOrder > c->sortingOrder) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = c;
  }
}

Graphic* EventSystem::Raycast(Vector2 p) const {
  std::vector<Canvas*> roots;
  screenCanvases(roots);
  Graphic* hit = nullptr;
  for (Canvas* c : roots) {
    if (!c->isActiveAndEnabled()) continue;
    Graphic* inCanvas = nullptr;
    Walk(c->transform(), p, GroupStateOf(c->transform()).blocksRaycasts, inCanvas);
    if (inCanvas) hit = inCanvas;  // later canvases draw on top
  }
  return hit;
}

Component* EventSystem::handlerAt(Vector2 p) const {
  Graphic* g = Raycast(p);
  for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && h->acceptsPointer()) return c.get();
    }
  }
  return nullptr;
}

void EventSystem::process() {
  Input::TakeEvents(frame_);
  if (frame_.joystickFeed) {
    // Before the presses, as a host's keys and pads always came: a finger put on a stick this
    // frame takes it over from them.
    joysticks_.clear();
    if (Engine::Exists()) Engine::Get().scene().findObjectsOfType<Joystick>(joysticks_);
    for (Joystick* j : joysticks_) {
      if (j->isActiveAndEnabled()) j->SetExternalInput(*frame_.joystickFeed);
    }
  }
  for (const PointerEvent& e : frame_.pointers) pointer(e);
  if (InputField* f = focus_.get()) {
    for (const std::string& t : frame_.texts) f->InsertText(t);
  }
  for (const auto& [k, down] : frame_.keys) {
    if (down) key(k);
  }
}

void EventSystem::pointer(const PointerEvent& e) {
  PointerEventData data{e.id, e.position, e.position};
  switch (e.type) {
    case PointerEvent::Type::Down: {
      Component* target = handlerAt(e.position);
      InputField* f = focus_.get();
      if (f && static_cast<Component*>(f) != target) f->DeactivateInputField();
      if (!target) return;
      pressed_[e.id] = target;
      pressPositions_[e.id] = e.position;
      dynamic_cast<PointerHandler*>(target)->onPointerDown(data);
      break;
    }
    case PointerEvent::Type::Move: {
      auto it = pressed_.find(e.id);
      if (it == pressed_.end()) return;
      data.pressPosition = pressPositions_[e.id];
      if (Component* target = it->second.get()) dynamic_cast<PointerHandler*>(target)->onDrag(data);
      break;
    }
    case PointerEvent::Type::Up: {
      auto it = pressed_.find(e.id);
      if (it == pressed_.end()) return;
      Weak<Component> pressed = it->second;
      data.pressPosition = pressPositions_[e.id];
      pressed_.erase(it);
      pressPositions_.erase(e.id);
      Component* target = pressed.get();
      if (!target) return;
      auto* h = dynamic_cast<PointerHandler*>(target);
      h->onPointerUp(data);
      // The release must land on the element pressed (and it may have gone in onPointerUp).
      if (pressed.get() && handlerAt(e.position) == target) h->onPointerClick(data);
      break;
    }
  }
}

void EventSystem::key(KeyCode k) {
  InputField* f = focus_.get();
  if (!f) return;
  switch (k) {
    case KeyCode::Backspace: f->Backspace(); break;
    case KeyCode::Delete: f->DeleteForward(); break;
    case KeyCode::Left: f->MoveCaret(-1); break;
    case KeyCode::Right: f->MoveCaret(1); break;
    case KeyCode::Home: f->MoveCaretToStart(); break;
    case KeyCode::End: f->MoveCaretToEnd(); break;
    case KeyCode::Return:
    case KeyCode::Escape: f->DeactivateInputField(); break;
    default: return;
  }
  Input::ConsumeKeyDown(k);  // the field used it: the game does not see the press as well
}

void EventSystem::setFocus(InputField* field) {
  InputField* current = focus_.get();
  if (current == field) return;
  focus_ = field;
  if (current) current->DeactivateInputField();
}

void EventSystem::clearFocus(InputField* field) {
  if (focus_.get() == field) focus_.reset();
}

}  // namespace engine
