#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

struct Mesh;

/// Draws one of the meshes the render module makes in code (named by `mesh`, e.g. "shark.body")
/// with a material. The material is shared until the first change through material(): then the
/// renderer takes its own copy, so a colour flash or a dissolve stays on this renderer.
class MeshRenderer : public Component {
 public:
  std::string mesh;
  /// Drawing order among renderers at the same depth (higher draws later, on top).
  int sortingOrder = 0;

  /// The material set in the template; change it in code with setMaterial.
  std::shared_ptr<const Material> sharedMaterial;

  /// Puts `m` on the renderer; an own copy made earlier is dropped.
  void setMaterial(std::shared_ptr<const Material> m);
  /// The renderer's own material, copied from the shared one on first use.
  [[nodiscard]] Material& material();
  /// What is drawn now: the own copy when there is one, else the shared material (may be null).
  [[nodiscard]] const Material* currentMaterial() const noexcept;
  [[nodiscard]] bool hasOwnMaterial() const noexcept { return own_ != nullptr; }
  /// The mesh `mesh` names (null for none), looked up again only after the name changed: the
  /// world is drawn every frame, and finding a mesh by name hashes the name.
  [[nodiscard]] const Mesh* resolvedMesh() const;

 private:
  mutable std::string resolvedName_;
  mutable const Mesh* resolved_ = nullptr;
  mutable bool resolvedOnce_ = false;
  std::unique_ptr<Material> own_;
  // A material replaced while its copy is kept would lose the copy's buffers; keep one spare
  // so that switching materials back and forth every match allocates nothing after the first.
  std::unique_ptr<Material> spare_;
};

}  // namespace engine
