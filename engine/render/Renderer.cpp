#include "engine/render/Renderer.h"

namespace engine {

Renderer::~Renderer() {
  // Uses the backend, which therefore has to outlive the renderer.
  for (auto& [key, entry] : textures_) backend_.destroyTexture(entry.handle);
}

void Renderer::beginFrame(Color clear) {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clipped_ = false;
  // Textures freed by their owners give their backend copies back now and then, not every frame.
  if (++frames_ % 600 == 0) dropExpiredTextures();
  backend_.beginFrame(clear);
}

void Renderer::endFrame() {
  lastDrawCalls_ = 0;
  for (const Command& c : commands_) {
    // Each draw gets its own vertices only: a backend may look at every vertex it is given
    // (SDL checks each one's texture coordinates), and the frame holds thousands.
    backend_.drawTriangles(vertices_.data() + c.firstVertex, c.vertexCount, indices_.data() + c.firstIndex,
                           c.indexCount, c.texture, c.clipped ? &c.clip : nullptr);
    ++lastDrawCalls_;
  }
  backend_.endFrame();
}

BackendTexture Renderer::textureFor(const std::shared_ptr<const Texture>& texture) {
  if (!texture || texture->empty() ||
      texture->pixels.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4) {
    return 0;
  }
  auto it = textures_.find(texture.get());
  if (it != textures_.end()) {
    if (it->second.source.lock() == texture) return it->second.handle;
    // The address belongs to a newer texture now: the old copy is stale.
    backend_.destroyTexture(it->second.handle);
    textures_.erase(it);
  }
  BackendTexture handle = backend_.createTexture(texture->width, texture->height, texture->pixels.data());
  ++uploads_;
  // A handle of 0 is cached too, so a failed upload is not tried again while the texture lives.
  textures_.emplace(texture.get(), CachedTexture{texture, handle});
  return handle;
}

void Renderer::dropExpiredTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      backend_.destroyTexture(it->second.handle);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::setClip(const PixelRect* clip) {
  clipped_ = clip != nullptr;
  clip_ = clip ? *clip : PixelRect{};
}

void Renderer::addTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                            BackendTexture texture) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  if (clipped_ && clip_.empty()) return;
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  Command* command = commands_.empty() ? nullptr : &commands_.back();
  if (!command || command->texture != texture || command->clipped != clipped_ || (clipped_ && !(command->clip == clip_))) {
    command = &commands_.emplace_back(Command{texture, clipped_, clip_, static_cast<int>(indices_.size()), 0, base, 0});
  }
  // A command's indices count from its own first vertex: its vertices are one run.
  const int offset = base - command->firstVertex;
  for (int i = 0; i < indexCount; ++i) indices_.push_back(offset + indices[i]);
  command->indexCount += indexCount;
  command->vertexCount += vertexCount;
}

void Renderer::addQuad(const DrawVertex (&corners)[4], BackendTexture texture) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  addTriangles(corners, 4, kQuad, 6, texture);
}

void Renderer::scaleSince(size_t mark, float cx, float cy, float scale) {
  for (size_t i = mark; i < vertices_.size(); ++i) {
    vertices_[i].x = cx + (vertices_[i].x - cx) * scale;
    vertices_[i].y = cy + (vertices_[i].y - cy) * scale;
  }
}

}  // namespace engine
