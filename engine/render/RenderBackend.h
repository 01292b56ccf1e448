#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

/// A vertex of the triangles a backend draws: a position in target pixels (origin top left,
/// y down), a colour that modulates the texture, and texture coordinates in [0, 1].
struct DrawVertex {
  float x = 0, y = 0;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0, v = 0;
};

/// Sets a quad's corners to the rectangle (x, y, w, h) and its texture coordinates to the whole
/// texture, keeping the corners' colours.
inline void SetQuadRect(DrawVertex (&quad)[4], float x, float y, float w, float h) {
  const float xs[4] = {x, x, x + w, x + w}, ys[4] = {y + h, y, y, y + h};
  const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i];
    quad[i].y = ys[i];
    quad[i].u = us[i];
    quad[i].v = vs[i];
  }
}

/// A pixel rectangle of the target (origin top left).
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool empty() const noexcept { return width <= 0 || height <= 0; }
  constexpr bool operator==(const PixelRect&) const = default;
};

/// A texture the backend holds; 0 means "no texture" (plain colour).
using BackendTexture = uint32_t;

/// Draws textured and coloured triangles into a target: the one interface the UI and world
/// drawing talk to, so a window and an offscreen surface are interchangeable.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  /// The target's size in pixels.
  [[nodiscard]] virtual int width() const = 0;
  [[nodiscard]] virtual int height() const = 0;

  /// Uploads RGBA8 pixels (rows top to bottom); 0 when the backend cannot make the texture.
  [[nodiscard]] virtual BackendTexture createTexture(int width, int height, const uint8_t* rgba) = 0;
  virtual void destroyTexture(BackendTexture texture) = 0;

  /// Starts a frame: the whole target is cleared to `clear`.
  virtual void beginFrame(Color clear) = 0;
  /// Draws indexed triangles (alpha-blended) clipped to `clip`; a null clip is the whole target.
  virtual void drawTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                             BackendTexture texture, const PixelRect* clip) = 0;
  /// Ends the frame (a window backend presents it).
  virtual void endFrame() = 0;

  /// Reads the target back as RGBA8 rows top to bottom into `out` (resized, its storage reused);
  /// false when the backend cannot.
  virtual bool readPixels(std::vector<uint8_t>& out) = 0;
};

}  // namespace engine
