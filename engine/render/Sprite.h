#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"

namespace engine {

/// A rectangle of a texture drawn by UI images.
struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture;
  // Pixel rectangle within the texture (x, y from the top left) and the pivot in [0, 1].
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 pivot{0.5f, 0.5f};

  // ---- nine-slice sprites (a sidecar .slice file beside the PNG)
  /// Texture pixels a UI unit covers: a sprite drawn at 3 stays sharp on a screen three times
  /// the canvas's reference size.
  float pixelsPerUnit = 1;
  /// The corners' sizes in texture pixels, left, bottom, right, top: a sliced image keeps them
  /// and stretches the edges and the middle between them.
  std::array<float, 4> border{0, 0, 0, 0};
  /// How far the picture reaches past the image's rectangle, in texture pixels, left, bottom,
  /// right, top: a drop shadow drawn around a box that keeps the rectangle's size.
  std::array<float, 4> outset{0, 0, 0, 0};
  /// The same picture drawn at more pixels a unit, sharpest last: a sliced image takes the
  /// first one that covers the screen's pixels a unit. Their pictures are read the first time
  /// one is drawn (`load`): a small window never holds, nor decodes, the ones for large screens.
  std::vector<std::shared_ptr<Sprite>> sharper;
  /// Reads the picture of a sharper sprite whose texture is not loaded yet: one of the size
  /// given by width and height, or null (the sprite is then passed over).
  std::function<std::shared_ptr<const Texture>()> load;

  [[nodiscard]] bool sliced() const noexcept { return border[0] + border[1] + border[2] + border[3] > 0; }
  /// This sprite or its sharper version for `screenPixelsPerUnit`, reading that one's picture
  /// if it is not yet (main thread).
  [[nodiscard]] const Sprite& forDensity(float screenPixelsPerUnit) const {
    const Sprite* best = this;
    for (const auto& s : sharper) {
      if (best->pixelsPerUnit >= screenPixelsPerUnit) break;
      if (s && !s->texture && s->load) {
        s->texture = s->load();
        s->load = nullptr;  // once, whatever it gave
      }
      if (s && s->texture && !s->texture->empty()) best = s.get();
    }
    return *best;
  }
};

}  // namespace engine
