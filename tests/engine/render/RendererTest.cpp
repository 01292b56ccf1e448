// The frame's draw list: runs of one texture and clip become one backend draw, and each draw
// is handed only the vertices it uses, with indices into them.
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::BackendTexture;
using engine::DrawVertex;
using engine::PixelRect;

// Keeps what each draw was given: the vertex count and the corners its triangles name.
class DrawRecorder : public engine::RenderBackend {
 public:
  struct Draw {
    int vertexCount = 0;
    BackendTexture texture = 0;
    std::optional<PixelRect> clip;
    std::vector<float> xs;  // each index's vertex x, in order
  };
  [[nodiscard]] int width() const override { return 640; }
  [[nodiscard]] int height() const override { return 480; }
  [[nodiscard]] BackendTexture createTexture(int, int, const uint8_t*) override { return 1; }
  void destroyTexture(BackendTexture) override {}
  void beginFrame(engine::Color) override { draws.clear(); }
  void drawTriangles(const DrawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                     BackendTexture texture, const PixelRect* clip) override {
    Draw d{vertexCount, texture, clip ? std::optional<PixelRect>(*clip) : std::nullopt, {}};
    for (int i = 0; i < indexCount; ++i) {
      EXPECT_GE(indices[i], 0);
      EXPECT_LT(indices[i], vertexCount) << "an index past the vertices the draw was given";
      if (indices[i] >= 0 && indices[i] < vertexCount) d.xs.push_back(vertices[indices[i]].x);
    }
    draws.push_back(d);
  }
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>&) override { return false; }

  std::vector<Draw> draws;
};

// A quad whose four corners all sit at x (so each index names which quad it came from).
void AddQuadAt(engine::Renderer& renderer, float x, BackendTexture texture) {
  DrawVertex quad[4];
  for (DrawVertex& v : quad) v.x = x;
  renderer.addQuad(quad, texture);
}

TEST(RendererTest, EachDrawGetsItsOwnVerticesAndRunsOfOneTextureAndClipMerge) {
  DrawRecorder backend;
  engine::Renderer renderer(backend);
  const PixelRect box{10, 20, 100, 50};
  for (int frame = 0; frame < 2; ++frame) {  // the second frame reuses the kept buffers
    renderer.beginFrame(engine::Color::white());
    AddQuadAt(renderer, 1, 7);
    AddQuadAt(renderer, 2, 7);
    AddQuadAt(renderer, 3, 8);
    renderer.setClip(&box);
    AddQuadAt(renderer, 4, 8);
    AddQuadAt(renderer, 5, 8);
    renderer.setClip(nullptr);
    AddQuadAt(renderer, 6, 7);
    renderer.endFrame();

    struct Expected {
      BackendTexture texture;
      bool clipped;
      std::vector<float> quads;  // the x of each quad in the draw
    };
    const Expected expected[] = {{7, false, {1, 2}}, {8, false, {3}}, {8, true, {4, 5}}, {7, false, {6}}};
    ASSERT_EQ(backend.draws.size(), std::size(expected)) << "frame " << frame;
    EXPECT_EQ(renderer.lastDrawCalls(), 4);
    for (size_t d = 0; d < std::size(expected); ++d) {
      SCOPED_TRACE("draw " + std::to_string(d) + ", frame " + std::to_string(frame));
      const DrawRecorder::Draw& got = backend.draws[d];
      EXPECT_EQ(got.texture, expected[d].texture);
      EXPECT_EQ(got.clip.has_value(), expected[d].clipped);
      if (got.clip) {
        EXPECT_EQ(*got.clip, box);
      }
      EXPECT_EQ(got.vertexCount, 4 * static_cast<int>(expected[d].quads.size())) << "only the draw's own vertices";
      std::vector<float> want;
      for (float x : expected[d].quads) want.insert(want.end(), 6, x);
      EXPECT_EQ(got.xs, want) << "its triangles name its own quads, in order";
    }
  }
}

}  // namespace
