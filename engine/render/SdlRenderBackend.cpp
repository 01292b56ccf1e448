/*
 * Draws the backend interface's triangles through an SDL renderer, calling SDL by way of a loaded
 * function table. adopt hands over the renderer, and until then, or after release, the drawing and
 * texture-making calls do nothing or report failure. Textures sit in a slot array whose freed
 * places are reused, and a handle is the slot number plus one. The clip set in SDL is mirrored in
 * clipped_, so it is lifted only when needed.
 */
#include "engine/render/SdlRenderBackend.h"

#include <fmt/format.h>

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/platform/SdlLibrary.h"

namespace engine {

namespace {
// Adding a half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float c) { return static_cast<uint8_t>(Mathf::Clamp01(c) * 255.0f + 0.5f); }
}  // namespace

SdlRenderBackend::SdlRenderBackend() : sdl_(SdlLibrary::Loaded()) {}

SdlRenderBackend::~SdlRenderBackend() { release(); }

// Takes ownership: release destroys the renderer. A renderer adopted earlier is not released here,
// so call release first when replacing one.
void SdlRenderBackend::adopt(SDL_Renderer* renderer) {
  renderer_ = renderer;
  if (renderer_) sdl_.SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // plain-colour triangles blend too
}

void SdlRenderBackend::release() {
  // Textures go before the renderer, because SDL frees a renderer's textures along with it and
  // these pointers would then dangle.
  for (SDL_Texture* t : textures_) {
    if (t) sdl_.DestroyTexture(t);
  }
  textures_.clear();
  freeSlots_.clear();
  textureCount_ = 0;
  if (renderer_) sdl_.DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

BackendTexture SdlRenderBackend::createTexture(int width, int height, const uint8_t* rgba) {
  if (!renderer_ || width <= 0 || height <= 0 || !rgba) return 0;
  SDL_Texture* t = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t) {
    Log::Error(fmt::format("Render: cannot make a {}x{} texture: {}", width, height, sdl_.GetError()));
    return 0;
  }
  sdl_.UpdateTexture(t, nullptr, rgba, width * 4);
  sdl_.SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Sprites are drawn scaled; text is drawn at its own size, where linear and nearest agree.
  sdl_.SetTextureScaleMode(t, SDL_ScaleModeLinear);
  ++textureCount_;
  if (!freeSlots_.empty()) {
    uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    textures_[slot] = t;
    // Destroying handle 3 frees slot 2, and the next texture made takes that slot and gets handle
    // 3 again, so a handle must not be used after it is destroyed.
    return slot + 1;
  }
  textures_.push_back(t);
  return static_cast<BackendTexture>(textures_.size());
}

void SdlRenderBackend::destroyTexture(BackendTexture texture) {
  // Skipping an empty slot matters: freeing it twice would list it twice, and two later textures
  // would share one handle.
  if (texture == 0 || texture > textures_.size() || !textures_[texture - 1]) return;
  sdl_.DestroyTexture(textures_[texture - 1]);
  textures_[texture - 1] = nullptr;
  freeSlots_.push_back(texture - 1);
  --textureCount_;
}

void SdlRenderBackend::beginFrame(Color clear) {
  if (!renderer_) return;
  // SDL keeps its clip between frames, so it and clipped_ are reset together.
  sdl_.RenderSetClipRect(renderer_, nullptr);
  clipped_ = false;
  sdl_.SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
  sdl_.RenderClear(renderer_);
}

void SdlRenderBackend::drawTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                                     BackendTexture texture, const PixelRect* clip) {
  if (!renderer_ || vertexCount <= 0 || indexCount <= 0) return;
  if (clip) {
    if (clip->empty()) return;  // clipped away entirely (SDL reads an empty rectangle as "no clip")
    SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
    sdl_.RenderSetClipRect(renderer_, &r);
    clipped_ = true;
  } else if (clipped_) {
    sdl_.RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
  }
  // A handle that is 0, out of range or already freed gives null, and the triangles are drawn in
  // plain colour.
  SDL_Texture* t = texture > 0 && texture <= textures_.size() ? textures_[texture - 1] : nullptr;
  static_assert(sizeof(SDL_Color) == 4, "DrawVertex keeps its colour as four bytes, as SDL_Color");
  constexpr int stride = static_cast<int>(sizeof(DrawVertex));
  // SDL steps through the DrawVertex array itself: position, colour and texture coordinates each
  // start at their own field and advance by one whole vertex, so nothing is copied into separate
  // arrays first.
  sdl_.RenderGeometryRaw(renderer_, t, &vertices->x, stride, reinterpret_cast<const SDL_Color*>(&vertices->r), stride,
                         &vertices->u, stride, vertexCount, indices, indexCount, static_cast<int>(sizeof(int)));
}

bool SdlRenderBackend::readPixels(std::vector<uint8_t>& out) {
  if (!renderer_) return false;
  int w = width(), h = height();
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (sdl_.RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) != 0) {
    Log::Error(fmt::format("Render: cannot read the frame back: {}", sdl_.GetError()));
    return false;
  }
  return true;
}

}  // namespace engine
