#pragma once
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace engine {

class Canvas;
class RectTransform;

/// Something a canvas draws and the pointer can hit: the base of images and text labels.
class Graphic : public Component {
 public:
  Graphic() { markUiKind(kUiGraphic); }
  Color color = Color::white();
  /// Whether pointer presses stop here (and reach the handlers above it).
  bool raycastTarget = true;

  /// The object's RectTransform; null when the object has a plain Transform.
  [[nodiscard]] RectTransform* rectTransform() const;
  [[nodiscard]] Canvas* canvas() const;
};

/// A sprite (or a plain colour) filling the rectangle; "filled" images show a fraction, and
/// "sliced" ones draw a nine-slice sprite at any size with corners of a fixed size.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled, Sliced };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::shared_ptr<const Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0: from left / bottom / top; 1: from right / top / ...
  float fillAmount = 1;
  bool preserveAspect = false;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight,
};

/// A text label. With richText, <color=#rrggbb>...</color>, <b>...</b> and <size=N>...</size>
/// tags style parts of it.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 36;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = false;
  /// Wraps at the rectangle's width instead of running past it.
  bool wrap = true;
  /// Text too big for the rectangle is drawn smaller, down to this share of its size, and
  /// then cut short with an ellipsis. 1 keeps the size (the text is only cut); 0 turns
  /// fitting off, and the text may run past the rectangle.
  float minFitScale = 0.6f;
  /// Lines a wrapped label may take before it is drawn smaller, even where its rectangle is
  /// lower than that: the extra lines stand out of it evenly above and below (centred) or on
  /// the side it is not aligned to. 0: as many as the rectangle holds.
  int maxLines = 0;
};

}  // namespace engine
