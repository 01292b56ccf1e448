#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture.h"

namespace engine {

/// A frame's draw list over a backend: UI (and later world) drawing adds triangles in drawing
/// order, runs of the same texture and clip are merged, and endFrame hands them to the backend.
/// Engine textures are uploaded once and kept while the texture lives. The buffers are kept
/// between frames, so a steady frame allocates nothing.
class Renderer {
 public:
  explicit Renderer(RenderBackend& backend) : backend_(backend) {}
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  [[nodiscard]] RenderBackend& backend() noexcept { return backend_; }
  [[nodiscard]] int width() const { return backend_.width(); }
  [[nodiscard]] int height() const { return backend_.height(); }

  void beginFrame(Color clear);
  /// Submits the frame's triangles to the backend and ends its frame.
  void endFrame();

  /// The backend's copy of `texture`, uploaded on first use; 0 for a null or empty texture.
  [[nodiscard]] BackendTexture textureFor(const std::shared_ptr<const Texture>& texture);

  /// Clips the triangles added after it; null for none.
  void setClip(const PixelRect* clip);
  /// Adds triangles; `indices` index into `vertices`.
  void addTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                    BackendTexture texture);
  /// Adds a quad given in order around its edge.
  void addQuad(const DrawVertex (&corners)[4], BackendTexture texture);
  /// Vertices added so far this frame: a mark for scaleSince.
  [[nodiscard]] size_t vertexCount() const noexcept { return vertices_.size(); }
  /// Scales the vertices added since `mark` about (cx, cy): a pressed button drawn smaller.
  void scaleSince(size_t mark, float cx, float cy, float scale);

  /// Engine textures uploaded so far (a re-upload after a texture was freed counts again).
  [[nodiscard]] int uploads() const noexcept { return uploads_; }
  /// Backend draws submitted by the last endFrame.
  [[nodiscard]] int lastDrawCalls() const noexcept { return lastDrawCalls_; }

 private:
  struct Command {
    BackendTexture texture = 0;
    bool clipped = false;
    PixelRect clip;
    int firstIndex = 0;
    int indexCount = 0;
    int firstVertex = 0;
    int vertexCount = 0;
  };
  struct CachedTexture {
    std::weak_ptr<const Texture> source;
    BackendTexture handle = 0;
  };
  void dropExpiredTextures();

  RenderBackend& backend_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
  std::vector<Command> commands_;
  bool clipped_ = false;
  PixelRect clip_;
  std::unordered_map<const Texture*, CachedTexture> textures_;
  int uploads_ = 0;
  int lastDrawCalls_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace engine
