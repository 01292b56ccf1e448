#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Animator;
class Camera;
class Canvas;
class MeshRenderer;
class Renderer;
class Scene;
class UIRenderer;
struct Mesh;

/// A camera's view of the world in target pixels (origin top left, y down).
struct WorldProjection {
  Vector3 position;
  Quaternion inverseRotation;
  Vector3 toCameraX, toCameraY, toCameraZ;  // the rows of inverseRotation as a matrix
  float focalX = 1, focalY = 1;  // pixels per world unit at a distance of one
  float centreX = 0, centreY = 0;
  float nearClip = 0.3f;

  [[nodiscard]] static WorldProjection Of(const Camera& camera, int width, int height);
  /// Distance of a world point in front of the camera.
  [[nodiscard]] float depthOf(Vector3 world) const { return Vector3::Dot(toCameraZ, world - position); }
  /// The pixel under a world point; false behind the near plane.
  bool project(Vector3 world, float& x, float& y) const;
  /// The world point on the plane z = planeZ under pixel row `y` in the middle column.
  [[nodiscard]] float worldYAtRow(float y, float planeZ) const;
};

/// Draws the match world into a renderer's frame, before the UI: a sea gradient behind
/// everything, then every active MeshRenderer of the scene through the main camera, far to
/// near and then by sortingOrder, moved by its Animator's state, then the world-space canvases
/// (through the UIRenderer given). Its buffers are kept, so a steady frame allocates nothing.
class WorldRenderer {
 public:
  /// The sea's colour near the surface and at the floor, by world height (the defaults fit the
  /// packaged level: surface at 36, sand at -46).
  Color shallowWater = Color::FromBytes(44, 132, 190);
  Color deepWater = Color::FromBytes(10, 36, 82);
  float surfaceY = 36;
  float deepY = -50;

  /// Adds the world to the renderer's current frame; nothing without a camera. While a backdrop
  /// is set, that scene is drawn in place of `scene`.
  void draw(Renderer& renderer, const Scene& scene, UIRenderer* worldCanvases = nullptr);

  /// A scene of its own drawn in place of the running one by every world renderer, while set:
  /// the living sea behind a menu, which must neither show nor touch the match world. Null for
  /// none; whoever sets it clears it before the scene goes.
  static void SetBackdrop(const Scene* scene) noexcept;
  [[nodiscard]] static const Scene* backdrop() noexcept;

  /// Renderers drawn by the last draw (on screen and not fully dissolved).
  [[nodiscard]] int lastDrawn() const noexcept { return lastDrawn_; }

 private:
  struct Item {
    float depth = 0;  // along the world's z from the camera
    int sortingOrder = 0;
    int sequence = 0;
    MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
  };
  struct BurstClock {
    uint64_t id = 0;
    uint64_t lastFrame = 0;
    float startTime = 0;
  };

  [[nodiscard]] Camera* findCamera(const Scene& scene);
  void drawSea(Renderer& renderer, const WorldProjection& view);
  void drawItem(Renderer& renderer, const WorldProjection& view, const Item& item);
  /// Seconds since a renderer without an Animator started showing (for bursts).
  float activeTime(const MeshRenderer& r, float now);
  /// The mesh of the nearest ancestor's renderer, on which a decoration lies.
  [[nodiscard]] static const Mesh* hostBody(const MeshRenderer& r);

  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Canvas*> canvases_;
  std::vector<Item> items_;
  std::vector<DrawVertex> vertices_;
  std::vector<DrawVertex> triangles_;
  std::vector<int> sequence_;
  std::vector<BurstClock> bursts_;
  uint64_t frame_ = 0;
  int lastDrawn_ = 0;
};

}  // namespace engine
