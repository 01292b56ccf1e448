#pragma once

namespace engine {

/// An axis-aligned rectangle in the x-y plane: corner (x, y) and its extent. Templates write it
/// as [x, y, width, height].
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  [[nodiscard]] constexpr float xMin() const noexcept { return x; }
  [[nodiscard]] constexpr float yMin() const noexcept { return y; }
  [[nodiscard]] constexpr float xMax() const noexcept { return x + width; }
  [[nodiscard]] constexpr float yMax() const noexcept { return y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
