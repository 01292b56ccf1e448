#pragma once
#include <array>

#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"

namespace engine {

class Canvas;

/// A rectangle in its parent's rectangle: anchors (fractions of the parent's size), a pivot
/// (fraction of its own size), a position of the pivot relative to the anchors, and a size
/// delta added to the anchored size. Its local position follows from these; the root of a
/// screen canvas is sized to the screen by its canvas.
class RectTransform : public Transform {
 public:
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // relative to the pivot, in local units
    [[nodiscard]] Vector2 min() const { return {x, y}; }
    [[nodiscard]] Vector2 max() const { return {x + width, y + height}; }
    [[nodiscard]] Vector2 center() const { return {x + width / 2, y + height / 2}; }
  };
  enum class Axis { Horizontal, Vertical };

  RectTransform() { isRect_ = true; }
  /// `t` as a RectTransform, or null when it is a plain Transform (or null).
  [[nodiscard]] static RectTransform* Of(Transform* t) noexcept {
    return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
  }
  [[nodiscard]] static const RectTransform* Of(const Transform* t) noexcept {
    return t && t->isRect() ? static_cast<const RectTransform*>(t) : nullptr;
  }

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  [[nodiscard]] Vector3 localPosition() const override;
  void setLocalPosition(Vector3 p) override;
  [[nodiscard]] Vector3 localScale() const override;
  void setLocalScale(Vector3 s) override;

  [[nodiscard]] Rect rect() const;
  [[nodiscard]] Vector2 size() const {
    const Rect r = rect();
    return {r.width, r.height};
  }
  /// Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Bottom left, top left, top right, bottom right, in world space (screen pixels for a screen
  /// canvas).
  [[nodiscard]] std::array<Vector3, 4> worldCorners() const;
  /// Whether a world-space point (x, y) lies inside the rectangle.
  [[nodiscard]] bool contains(Vector2 worldPoint) const;
  /// The rectangle's centre in world space.
  [[nodiscard]] Vector2 worldCenter() const;

 private:
  friend class Canvas;
  [[nodiscard]] Rect parentRect() const;
  /// The canvas on this object when it is a root screen canvas, which sizes it to the screen.
  [[nodiscard]] const Canvas* drivingCanvas() const;

  Canvas* ownCanvas_ = nullptr;  // the Canvas on this object, if any
  mutable uint64_t rootCheckVersion_ = ~0ull;
  mutable bool ownCanvasIsRoot_ = false;
  // The rectangle kept for the rest of the layout walk numbered rectWalk_.
  mutable Rect walkRect_;
  mutable uint64_t rectWalk_ = 0;
};

}  // namespace engine
