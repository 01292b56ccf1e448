#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class WorkerTeam;

/// Draws into an RGBA image in memory with its own triangle rasteriser: needs no display and
/// no video subsystem, so headless runs, tests and benchmarks can render (screenshots). Pixel
/// centres are sampled, edges follow the top-left rule (two triangles sharing an edge cover
/// each pixel once), textures are sampled nearest and modulated by the vertex colour, and
/// everything is alpha-blended. Triangles are gathered over the frame and drawn when it ends
/// (or when its pixels are read): set up in parallel, then rasterised band by band, each band
/// on one thread taking its triangles in submission order, so the picture is the same to the
/// pixel whatever the number of threads.
class SoftwareRenderBackend : public RenderBackend {
 public:
  /// `team` shares out the work (null: all on the caller's thread).
  SoftwareRenderBackend(int width, int height, WorkerTeam* team = DefaultTeam());
  ~SoftwareRenderBackend() override;
  SoftwareRenderBackend(const SoftwareRenderBackend&) = delete;
  SoftwareRenderBackend& operator=(const SoftwareRenderBackend&) = delete;

  /// The process's shared team.
  [[nodiscard]] static WorkerTeam* DefaultTeam();

  /// Always true: kept so callers can treat it like the SDL backends.
  [[nodiscard]] bool valid() const noexcept { return true; }
  [[nodiscard]] int width() const override { return width_; }
  [[nodiscard]] int height() const override { return height_; }
  /// Textures alive now (uploads minus destroys).
  [[nodiscard]] int textureCount() const noexcept { return textureCount_; }

  [[nodiscard]] BackendTexture createTexture(int width, int height, const uint8_t* rgba) override;
  void destroyTexture(BackendTexture texture) override;
  void beginFrame(Color clear) override;
  void drawTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                     BackendTexture texture, const PixelRect* clip) override;
  void endFrame() override { flush(); }
  bool readPixels(std::vector<uint8_t>& out) override;

 private:
  struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> texels;  // RGBA bytes in memory order
    bool live = false;
  };
  /// Row `y`, cleared first where the frame's clear has not reached it yet.
  uint32_t* row(int y) {
    if (clearFrom_[static_cast<size_t>(y)] < width_) return clearRow(y);
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  uint32_t* clearRow(int y);
  struct Pending;
  struct Triangle;
  /// Draws the triangles gathered since the last flush.
  void flush();
  static void SetUp(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const Image* texture, int clipX0,
                    int clipY0, int clipX1, int clipY1, Triangle& out);
  void rasterise(const Triangle& t, int rowStart, int rowEnd);

  int width_;
  int height_;
  std::vector<uint32_t> pixels_;  // RGBA bytes in memory order, rows top to bottom
  // The clear is carried out row by row on first touch, and not at all where opaque spans
  // laid from the left edge cover the row first: the world's sea covers every row, and
  // clearing the screen only to paint it over was a tenth of a frame. Per row, the column
  // from which it still awaits the clear (the width once cleared).
  std::vector<int> clearFrom_;
  uint32_t clearValue_ = 0;
  WorkerTeam* team_;
  // The frame's triangles as submitted, then set up (same index), then each band's list of the
  // triangles that reach it in submission order. Kept from frame to frame.
  std::vector<Pending> pending_;
  std::vector<Triangle> triangles_;
  std::vector<std::vector<uint32_t>> bands_;
  std::vector<Image> textures_;    // index = handle - 1
  std::vector<uint32_t> freeSlots_;
  int textureCount_ = 0;
};

}  // namespace engine
