#include "engine/render/MeshRenderer.h"

#include "engine/render/Meshes.h"

namespace engine {

void MeshRenderer::setMaterial(std::shared_ptr<const Material> m) {
  sharedMaterial = std::move(m);
  if (own_) spare_ = std::move(own_);
}

Material& MeshRenderer::material() {
  if (!own_) {
    own_ = spare_ ? std::move(spare_) : std::make_unique<Material>();
    // Assigned in place (not through a temporary), so a reused copy keeps its buffers.
    if (sharedMaterial) {
      *own_ = *sharedMaterial;
    } else {
      *own_ = Material();
    }
  }
  return *own_;
}

const Material* MeshRenderer::currentMaterial() const noexcept { return own_ ? own_.get() : sharedMaterial.get(); }

const Mesh* MeshRenderer::resolvedMesh() const {
  if (!resolvedOnce_ || resolvedName_ != mesh) {
    // Meshes live as long as the process, so the pointer stays good.
    resolved_ = Meshes::Find(mesh);
    resolvedName_ = mesh;
    resolvedOnce_ = true;
  }
  return resolved_;
}

}  // namespace engine
