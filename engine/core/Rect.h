#pragma once
#include "engine/core/Vector2.h"

namespace engine {

/// An axis-aligned rectangle in the x-y plane: corner (x, y) and its extent. Templates write it
/// as [x, y, width, height].
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  [[nodiscard]] constexpr float xMin() const noexcept { return x; }
  [[nodiscard]] constexpr float yMin() const noexcept { return y; }
  [[nodiscard]] constexpr float xMax() const noexcept { return x + width; }
  [[nodiscard]] constexpr float yMax() const noexcept { return y + height; }
  [[nodiscard]] constexpr Vector2 center() const noexcept { return {x + width / 2, y + height / 2}; }
  [[nodiscard]] constexpr bool Contains(Vector2 p) const noexcept {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
