#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// How a mesh's two coordinates are placed in the world.
enum class MeshFrame : uint8_t {
  /// (along, up): a creature's side profile, nose along +along. Placed along the object's
  /// forward projected into the x-y plane, mirrored (never rolled) when it swims left.
  Creature,
  /// (x, y) in the object's own x-y plane: scenery, effects.
  Plane,
};

/// Procedural motion a mesh gets besides its Animator state.
enum class MeshMotion : uint8_t { None, Swim, Sway, Waves, Shimmer, Wobble, Burst };

/// What moves a piece of a mesh on its own (the tail swings, the jaw opens).
enum class MeshPart : uint8_t { Body, Tail, Fin, Jaw, Mouth, Eye };

/// One vertex: mesh coordinates, texture coordinates and a colour.
struct MeshVertex {
  float p = 0, q = 0;
  float u = 0, v = 0;
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// A run of triangles moved as one.
struct MeshPiece {
  MeshPart part = MeshPart::Body;
  /// Multiplied by the material's colour (eyes and teeth keep their own).
  bool tinted = true;
  /// Shows the material's main texture, when it has one, in place of the vertex colours' hue.
  bool textured = false;
  float pivotP = 0, pivotQ = 0;
  /// The piece's own vertices; its indices count from firstVertex.
  int firstVertex = 0, vertexCount = 0;
  int firstIndex = 0, indexCount = 0;
};

/// A mesh made in code: triangles in pieces, drawn back to front in piece order.
struct Mesh {
  std::string name;
  MeshFrame frame = MeshFrame::Creature;
  MeshMotion motion = MeshMotion::None;
  /// Decorations lie on the body of the mesh of their parent object: their q runs from -1
  /// (belly) to 1 (back) of that body wherever it is, so one stripe fits every fish.
  bool onBody = false;
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;
  std::vector<MeshPiece> pieces;
  /// For bodies: the centre line and half height at kProfileSamples points from tail to nose.
  static constexpr int kProfileSamples = 17;
  bool hasProfile = false;
  float profileStart = 0, profileEnd = 0;
  float profileCentre[kProfileSamples] = {};
  float profileHalf[kProfileSamples] = {};
  /// Length along p, for motion that scales with the body.
  float length = 1;

  /// The body's centre line and half height at `p` (from the profile, else a default).
  void bodyAt(float p, float& centre, float& half) const;
};

/// The meshes the world is drawn with, made in code on first use and kept by name. Sizes at
/// scale 1, origin in brackets:
/// - "shark.gulpling" (the player's; the main texture lies on its body), "shark.skin0".."2":
///   3 long, nose along +z [body centre]; "fish0".."fish8": 1 long [body centre].
/// - "star0".."star2": stripes, spots, a crest, laid on the body of the nearest ancestor's mesh.
/// - "fashion0".."fashion6": hat, crown, glasses, bow, cap, horn, headphones, about 0.8 wide
///   [where it sits: the hat's brim, the glasses' lens, the headphones' cup].
/// - "blood": droplets flying about 2 out over 0.8 s [centre]; "bubble": 0.3 across [centre].
/// - "rock": a jagged column about 3 wide, 12 high [centre]; "weed": 3 high [foot].
/// - "seafloor": 160 wide, sand on top at y 0, 10 deep [top centre]; the last 12 units of each
///   end are flat, so strips may overlap that much. "water": 160 wide [the surface line].
/// - "lightray": 22 long downwards, widening [top centre].
class Meshes {
 public:
  /// The mesh named `name`, or null (logged once) for a name the catalogue does not know.
  [[nodiscard]] static const Mesh* Find(const std::string& name);
  /// Every name the catalogue makes.
  [[nodiscard]] static const std::vector<std::string>& Names();

 private:
  static std::unordered_map<std::string, std::unique_ptr<Mesh>>& cache();
};

}  // namespace engine
