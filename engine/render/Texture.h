#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// An RGBA image (8 bits a channel, rows top to bottom) loaded from a PNG or made in code.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  [[nodiscard]] bool empty() const noexcept { return width == 0 || height == 0; }
};

}  // namespace engine
