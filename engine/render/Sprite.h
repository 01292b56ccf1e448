#pragma once
#include <memory>
#include <string>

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
};

}  // namespace engine
