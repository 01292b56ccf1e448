/*
 * Derives a rectangle's size and position from its parent's rectangle, anchors, pivot and offsets
 * whenever they are asked for. A root overlay canvas on the same object replaces these with values
 * from the screen. Corners, centre and hit tests build on rect() and the transform chain.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

const Canvas* RectTransform::drivingCanvas() const {
  if (!ownCanvas_ || ownCanvas_->renderMode != RenderMode::ScreenOverlay) return nullptr;
  // The root check is repeated only after the hierarchy version moves; the render mode is read on
  // each call because it can change without that.
  if (rootCheckVersion_ != HierarchyVersion()) {
    ownCanvasIsRoot_ = ownCanvas_->isRootCanvas();
    rootCheckVersion_ = HierarchyVersion();
  }
  return ownCanvasIsRoot_ ? ownCanvas_ : nullptr;
}

RectTransform::Rect RectTransform::parentRect() const {
  if (const RectTransform* p = Of(parent())) return p->rect();
  return {};
}

RectTransform::Rect RectTransform::rect() const {
  const uint64_t walk = LayoutWalk::Current();
  // Within one layout walk the first result is reused, so a later change to anchors or size shows
  // only once that walk is over. Walk 0 turns the reuse off.
  if (walk != 0 && walk == rectWalk_) return walkRect_;
  Vector2 s;
  if (const Canvas* c = drivingCanvas()) {
    s = c->screenSizeInCanvasUnits();
  } else {
    Rect pr = parentRect();
    // A parent 800 wide with anchors 0 and 1 and a sizeDelta of -40 gives 760; equal anchors leave
    // sizeDelta alone.
    s = {pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  }
  const Rect r{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
  if (walk != 0) {
    walkRect_ = r;
    rectWalk_ = walk;
  }
  return r;
}

Vector3 RectTransform::localPosition() const {
  if (drivingCanvas()) {
    // The middle of the safe part of the screen (y up: the bottom inset lifts it).
    const Screen::Insets in = Screen::safeInsets();
    return {static_cast<float>(in.left) + static_cast<float>(Screen::safeWidth()) * 0.5f,
            static_cast<float>(in.bottom) + static_cast<float>(Screen::safeHeight()) * 0.5f, 0};
  }
  Rect pr = parentRect();
  // The anchor reference point: between the anchors, weighted by the pivot when they differ.
  float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {pr.x + pr.width * ax + anchoredPosition.x, pr.y + pr.height * ay + anchoredPosition.y, localPosition_.z};
}

void RectTransform::setLocalPosition(Vector3 p) {
  // The position is derived, so only the difference goes into anchoredPosition: moving from x 30
  // to 50 turns an anchored 10 into 30.
  Vector3 current = localPosition();
  anchoredPosition.x += p.x - current.x;
  anchoredPosition.y += p.y - current.y;
  localPosition_.z = p.z;
}

Vector3 RectTransform::localScale() const {
  if (const Canvas* c = drivingCanvas()) {
    float s = c->scaleFactor();
    return {s, s, s};
  }
  return localScale_;
}

void RectTransform::setLocalScale(Vector3 s) { localScale_ = s; }

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect pr = parentRect();
  if (axis == Axis::Horizontal) {
    // Solves rect()'s size formula for sizeDelta, so it holds for the parent's present size.
    sizeDelta.x = size - pr.width * (anchorMax.x - anchorMin.x);
  } else {
    sizeDelta.y = size - pr.height * (anchorMax.y - anchorMin.y);
  }
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  return {transformPoint({r.x, r.y, 0}), transformPoint({r.x, r.y + r.height, 0}),
          transformPoint({r.x + r.width, r.y + r.height, 0}), transformPoint({r.x + r.width, r.y, 0})};
}

bool RectTransform::contains(Vector2 p) const {
  auto c = worldCorners();
  Vector2 e1 = (c[2] - c[0]).xy(), e2 = (c[3] - c[1]).xy();
  // Without this, a quad collapsed to a point would give four zero cross products and contain
  // everything.
  if (std::fabs(e1.x * e2.y - e1.y * e2.x) < 1e-6f) return false;  // no area, nothing to hit
  // Inside a convex quad: the point is on the same side of all four edges.
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = c[static_cast<size_t>(i)].xy(), b = c[static_cast<size_t>((i + 1) % 4)].xy();
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0) anyPositive = true;
    if (cross < 0) anyNegative = true;
  }
  // Zero counts for neither side, so points on an edge are inside; either winding passes, which
  // keeps mirrored rectangles working.
  return !(anyPositive && anyNegative);
}

Vector2 RectTransform::worldCenter() const {
  Rect r = rect();
  return transformPoint({r.x + r.width / 2, r.y + r.height / 2, 0}).xy();
}

}  // namespace engine
