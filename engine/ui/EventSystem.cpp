#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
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
    const uint8_t kinds = c->uiKinds();
    if ((kinds & Component::kUiCanvas) && !c->enabled()) return;
    if ((kinds & Component::kUiRectMask) && c->enabled()) {
      auto* rt = t.isRect() ? static_cast<const RectTransform*>(&t) : nullptr;
      if (rt && !rt->contains(p)) return;  // clipped away: nothing below can be hit here
    }
    if ((kinds & Component::kUiCanvasGroup) && c->enabled()) {
      const auto* group = static_cast<const CanvasGroup*>(c.get());
      raycastsAllowed = group->ignoreParentGroups ? group->blocksRaycasts : raycastsAllowed && group->blocksRaycasts;
    }
  }
  if (raycastsAllowed) {
    for (const auto& c : go.components()) {
      if (!(c->uiKinds() & Component::kUiGraphic)) continue;
      auto* g = static_cast<Graphic*>(c.get());
      if (!g->enabled() || !g->raycastTarget) continue;
      RectTransform* rt = g->rectTransform();
      if (rt && rt->contains(p)) hit = g;
    }
  }
  for (const Transform* child : t.children()) Walk(*child, p, raycastsAllowed, hit);
}

Vector2 CentreOf(const Selectable& s) {
  auto* rt = dynamic_cast<const RectTransform*>(&s.transform());
  return rt ? rt->worldCenter() : Vector2{};
}

float HeightOf(const Selectable& s) {
  auto* rt = dynamic_cast<const RectTransform*>(&s.transform());
  return rt ? rt->rect().height * rt->lossyScale().y : 0;
}

// Reading order: rows from the top (y is up), left to right within a row. Two buttons whose
// centres lie within half the smaller one's height of each other share a row.
bool ReadsBefore(const Selectable& a, const Selectable& b) {
  Vector2 ca = CentreOf(a), cb = CentreOf(b);
  float rowTolerance = 0.5f * std::min(HeightOf(a), HeightOf(b));
  if (std::abs(ca.y - cb.y) > rowTolerance) return ca.y > cb.y;
  return ca.x < cb.x;
}

void LastDefault(const Transform& t, Selectable*& found) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components()) {
    auto* s = dynamic_cast<Selectable*>(c.get());
    if (s && s->defaultSelected && s->enabled()) found = s;
  }
  for (const Transform* child : t.children()) LastDefault(*child, found);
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
    // The strict comparison keeps equal orders in registration order: 1, 0, 1 becomes 0, 1, 1 with
    // the first 1 still ahead.
    while (j > 0 && out[j - 1]->sortingOrder > c->sortingOrder) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = c;
  }
}

Graphic* EventSystem::Raycast(Vector2 p) const {
  screenCanvases(roots_);
  Graphic* hit = nullptr;
  for (Canvas* c : roots_) {
    if (!c->isActiveAndEnabled()) continue;
    Graphic* inCanvas = nullptr;
    Walk(c->transform(), p, GroupStateOf(c->transform()).blocksRaycasts, inCanvas);
    if (inCanvas) hit = inCanvas;  // later canvases draw on top
  }
  return hit;
}

Component* EventSystem::handlerAt(Vector2 p) const {
  Graphic* g = Raycast(p);
  // Climbs from the hit graphic, so a press on a button's label reaches the button. A handler that
  // refuses is passed over for one further up.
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
  if (paused_) return;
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
  for (const FieldEdit& e : frame_.fieldEdits) fieldEdit(e);
  // Texts and keys in the order they came: a fast typist's letters and Backspaces share frames.
  size_t text = 0;
  for (size_t i = 0; i <= frame_.keys.size(); ++i) {
    // A text without its place (none recorded) comes after the frame's keys.
    for (; text < frame_.texts.size() && (text < frame_.textAt.size() ? frame_.textAt[text] <= i : i == frame_.keys.size());
         ++text) {
      if (InputField* f = focus_.get()) f->InsertText(frame_.texts[text]);
    }
    if (i == frame_.keys.size()) break;
    const auto& [k, down] = frame_.keys[i];
    if (!down) continue;
    if (focus_.get()) key(k);
    else navigate(k);
  }
}

void EventSystem::fieldEdit(const FieldEdit& e) {
  switch (e.kind) {
    case FieldEdit::Kind::Focus:
      if (InputField* f = textFieldOnScreen()) {
        selected_ = f;
        focusVisible_ = false;  // a tap put it there
        f->ActivateInputField();
      }
      break;
    case FieldEdit::Kind::Text:
      if (InputField* f = focus_.get()) f->ReplaceText(e.text);
      break;
    case FieldEdit::Kind::Blur:
      if (InputField* f = focus_.get()) f->DeactivateInputField();
      break;
  }
}

InputField* EventSystem::textFieldOnScreen() {
  fields_.clear();
  if (!Engine::Exists()) return nullptr;
  Engine::Get().scene().findObjectsOfType<InputField>(fields_);
  for (InputField* f : fields_) {
    if (reachable(*f)) return f;
  }
  return nullptr;
}

void EventSystem::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) releaseAll();
}

void EventSystem::releaseAll() {
  for (auto& [id, handler] : pressed_) {
    Component* target = handler.get();
    if (!target) continue;
    PointerEventData data{id, pressPositions_[id], pressPositions_[id]};
    dynamic_cast<PointerHandler*>(target)->onPointerUp(data);  // no click: the press was cut off
  }
  pressed_.clear();
  pressPositions_.clear();
}

void EventSystem::setSelected(Selectable* selectable) { selected_ = selectable; }

void EventSystem::selectDefaultIn(const Transform& root) {
  Selectable* found = nullptr;
  LastDefault(root, found);
  if (found) selected_ = found;
}

bool EventSystem::reachable(const Selectable& s) const {
  if (!s.isActiveAndEnabled() || !s.IsInteractable()) return false;
  return handlerAt(CentreOf(s)) == static_cast<const Component*>(&s);
}

void EventSystem::gatherCandidates() {
  candidates_.clear();
  if (!Engine::Exists()) return;
  Engine::Get().scene().findObjectsOfType<Selectable>(candidates_);
  std::erase_if(candidates_, [this](const Selectable* s) { return !reachable(*s); });
  // An insertion sort: stable, and a screen has a handful of buttons.
  for (size_t i = 1; i < candidates_.size(); ++i) {
    Selectable* s = candidates_[i];
    size_t j = i;
    while (j > 0 && ReadsBefore(*s, *candidates_[j - 1])) {
      candidates_[j] = candidates_[j - 1];
      --j;
    }
    candidates_[j] = s;
  }
}

Selectable* EventSystem::nearest(Vector2 from, Vector2 direction) const {
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : candidates_) {
    Vector2 d = CentreOf(*s) - from;
    float along = d.x * direction.x + d.y * direction.y;
    if (along <= 1) continue;  // not that way (or the same spot)
    float across = std::abs(d.x * direction.y - d.y * direction.x);
    // Straight ahead beats a nearer one off to the side.
    float score = along + 2 * across;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  return best;
}

bool EventSystem::navigate(KeyCode k) {
  Vector2 direction;
  switch (k) {
    case KeyCode::Left: direction = {-1, 0}; break;
    case KeyCode::Right: direction = {1, 0}; break;
    case KeyCode::Up: direction = {0, 1}; break;
    case KeyCode::Down: direction = {0, -1}; break;
    case KeyCode::Tab:
    case KeyCode::Return:
    case KeyCode::Space: break;
    default: return false;
  }
  Selectable* current = selected_.get();
  const bool press = k == KeyCode::Return || k == KeyCode::Space;
  if (press && current && reachable(*current)) {
    focusVisible_ = true;
    Input::ConsumeKeyDown(k);  // the game does not see it as well
    if (auto* field = dynamic_cast<InputField*>(current)) {
      field->ActivateInputField();
    } else if (auto* button = dynamic_cast<Button*>(current)) {
      button->Press();
    }
    return true;
  }
  gatherCandidates();
  if (candidates_.empty()) return false;  // nothing to select: the keys are the game's
  Input::ConsumeKeyDown(k);
  focusVisible_ = true;
  auto at = std::find(candidates_.begin(), candidates_.end(), current);
  if (at == candidates_.end()) {
    // Nothing valid selected (its panel closed, or it was never set): the first key shows where
    // the selection is, on the screen's default when one is reachable.
    Selectable* pick = candidates_.front();
    for (Selectable* s : candidates_) {
      if (s->defaultSelected) pick = s;
    }
    selected_ = pick;
    return true;
  }
  if (k == KeyCode::Tab) {
    const auto n = static_cast<std::ptrdiff_t>(candidates_.size());
    std::ptrdiff_t i = at - candidates_.begin();
    i = Input::GetKey(KeyCode::Shift) ? (i + n - 1) % n : (i + 1) % n;
    selected_ = candidates_[static_cast<size_t>(i)];
  } else if (!press) {
    if (Selectable* next = nearest(CentreOf(*current), direction)) selected_ = next;
  }
  return true;
}

void EventSystem::pointer(const PointerEvent& e) {
  PointerEventData data{e.id, e.position, e.position};
  switch (e.type) {
    case PointerEvent::Type::Down: {
      Component* target = handlerAt(e.position);
      focusVisible_ = false;  // the player is on the pointer: no ring
      if (auto* s = dynamic_cast<Selectable*>(target)) selected_ = s;
      InputField* f = focus_.get();
      if (f && static_cast<Component*>(f) != target) f->DeactivateInputField();
      if (e.id == 0) hover(target);
      if (!target) return;
      pressed_[e.id] = target;
      pressPositions_[e.id] = e.position;
      dynamic_cast<PointerHandler*>(target)->onPointerDown(data);
      break;
    }
    case PointerEvent::Type::Move: {
      auto it = pressed_.find(e.id);
      if (it == pressed_.end()) {
        // The mouse moving with no button held: it hovers over what it is on.
        if (e.id == 0) hover(handlerAt(e.position));
        return;
      }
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
      if (!target) {
        if (e.id == 0) hover(handlerAt(e.position));
        return;
      }
      auto* h = dynamic_cast<PointerHandler*>(target);
      h->onPointerUp(data);
      // The release must land on the element pressed (and it may have gone in onPointerUp).
      Component* under = handlerAt(e.position);
      if (pressed.get() && under == target) h->onPointerClick(data);
      if (e.id == 0) hover(handlerAt(e.position));  // the click may have changed what is there
      break;
    }
  }
}

void EventSystem::hover(Component* target) {
  Component* current = hovered_.get();
  if (current == target) return;
  hovered_ = target;
  if (current) dynamic_cast<PointerHandler*>(current)->onPointerExit();
  if (target) dynamic_cast<PointerHandler*>(target)->onPointerEnter();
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
    case KeyCode::Tab:
    case KeyCode::Up:
    case KeyCode::Down:
      // Leaving the field by keys ends the edit and moves the selection on.
      f->DeactivateInputField();
      navigate(k);
      return;
    default: return;
  }
  Input::ConsumeKeyDown(k);  // the field used it: the game does not see the press as well
}

void EventSystem::setFocus(InputField* field) {
  InputField* current = focus_.get();
  if (current == field) return;
  // Stored before the old field is deactivated, so a clearFocus(current) call made during that no
  // longer matches and cannot drop the new focus.
  focus_ = field;
  if (current) current->DeactivateInputField();
}

void EventSystem::clearFocus(InputField* field) {
  if (focus_.get() == field) focus_.reset();
}

}  // namespace engine
