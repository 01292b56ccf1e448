#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct SdlLibrary;

/// The drawing shared by every backend built on an SDL renderer (triangles through
/// SDL_RenderGeometryRaw, textures as SDL textures). Subclasses make the renderer, for a window
/// or a device that already loaded SDL2.
class SdlRenderBackend : public RenderBackend {
 public:
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  /// Whether the renderer was made; a backend that failed draws nothing.
  [[nodiscard]] bool valid() const noexcept { return renderer_ != nullptr; }

  [[nodiscard]] BackendTexture createTexture(int width, int height, const uint8_t* rgba) override;
  void destroyTexture(BackendTexture texture) override;
  void beginFrame(Color clear) override;
  void drawTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                     BackendTexture texture, const PixelRect* clip) override;
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>& out) override;

  /// Textures alive now (uploads minus destroys).
  [[nodiscard]] int textureCount() const noexcept { return textureCount_; }

 protected:
  SdlRenderBackend();
  /// Takes ownership of the renderer (destroyed with the backend).
  void adopt(SDL_Renderer* renderer);
  [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }
  [[nodiscard]] const SdlLibrary& sdl() const noexcept { return sdl_; }
  /// Destroys the textures and the renderer; subclasses call it before freeing the target.
  void release();

 private:
  const SdlLibrary& sdl_;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;  // index = handle - 1; freed slots are null
  std::vector<uint32_t> freeSlots_;
  int textureCount_ = 0;
  bool clipped_ = false;
};

}  // namespace engine
