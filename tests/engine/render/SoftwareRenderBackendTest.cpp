// The software rasteriser: coverage rules, blending, textures, clipping and the deferred clear.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/render/SoftwareRenderBackend.h"

namespace {

using namespace engine;

constexpr int kW = 64, kH = 32;

DrawVertex V(float x, float y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float u = 0, float v = 0) {
  DrawVertex d;
  d.x = x;
  d.y = y;
  d.r = r;
  d.g = g;
  d.b = b;
  d.a = a;
  d.u = u;
  d.v = v;
  return d;
}

class SoftwareRenderBackendTest : public ::testing::Test {
 protected:
  void quad(float x0, float y0, float x1, float y1, std::array<uint8_t, 4> c, BackendTexture t = 0,
            const PixelRect* clip = nullptr) {
    DrawVertex v[4] = {V(x0, y0, c[0], c[1], c[2], c[3], 0, 0), V(x1, y0, c[0], c[1], c[2], c[3], 1, 0),
                       V(x1, y1, c[0], c[1], c[2], c[3], 1, 1), V(x0, y1, c[0], c[1], c[2], c[3], 0, 1)};
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    backend.drawTriangles(v, 4, kQuad, 6, t, clip);
  }
  std::array<int, 4> at(int x, int y) {
    size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
  void read() { ASSERT_TRUE(backend.readPixels(pixels)); }

  SoftwareRenderBackend backend{kW, kH};
  std::vector<uint8_t> pixels;
};

TEST_F(SoftwareRenderBackendTest, TranslucentQuadCoversEachPixelOnceUpToItsEdges) {
  backend.beginFrame(Color::black());
  // The two triangles share a diagonal that passes exactly through some pixel centres, (12, 5)
  // among them: those belong to one triangle only.
  quad(10.0f, 4.0f, 50.0f, 28.0f, {255, 255, 255, 128});
  read();
  std::array<int, 4> inside = at(10, 4);
  EXPECT_NEAR(inside[0], 128, 1);
  EXPECT_EQ(inside[3], 255) << "blending over an opaque target keeps it opaque";
  for (int y = 4; y < 28; ++y) {
    for (int x = 10; x < 50; ++x) ASSERT_EQ(at(x, y), inside) << x << "," << y << ": the shared edge blends once";
  }
  for (int y = 0; y < kH; ++y) {
    EXPECT_EQ(at(9, y)[0], 0);
    EXPECT_EQ(at(50, y)[0], 0);
  }
  for (int x = 0; x < kW; ++x) {
    EXPECT_EQ(at(x, 3)[0], 0);
    EXPECT_EQ(at(x, 28)[0], 0);
  }
}

TEST_F(SoftwareRenderBackendTest, ClearReachesRowsPaintedOnlyInPart) {
  backend.beginFrame(Color::black());
  quad(0, 0, static_cast<float>(kW), static_cast<float>(kH), {200, 0, 0, 255});
  backend.beginFrame(Color(0, 0, 1, 1));
  // Rows 0..7 painted from the left edge to the middle only, rows 8..15 in the middle.
  quad(0, 0, 32, 8, {0, 255, 0, 255});
  quad(20, 8, 40, 16, {0, 255, 0, 255});
  read();
  EXPECT_EQ(at(5, 3), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(at(40, 3), (std::array<int, 4>{0, 0, 255, 255})) << "the rest of a row laid from the left is cleared";
  EXPECT_EQ(at(5, 10), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(at(25, 10), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(at(5, 20), (std::array<int, 4>{0, 0, 255, 255})) << "rows never drawn on are cleared";
}

TEST_F(SoftwareRenderBackendTest, TextureIsSampledNearestAndModulated) {
  // 2x1: a red texel then a half-transparent white one.
  const uint8_t texels[8] = {255, 0, 0, 255, 255, 255, 255, 128};
  BackendTexture t = backend.createTexture(2, 1, texels);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(backend.textureCount(), 1);
  backend.beginFrame(Color::black());
  quad(0, 0, 40, 10, {255, 128, 255, 255}, t);
  read();
  EXPECT_EQ(at(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
  std::array<int, 4> right = at(30, 5);
  EXPECT_NEAR(right[0], 128, 1);
  EXPECT_NEAR(right[1], 64, 1) << "the vertex colour's green halves it";
  backend.destroyTexture(t);
  EXPECT_EQ(backend.textureCount(), 0);
  backend.beginFrame(Color::black());
  quad(0, 0, 40, 10, {0, 255, 0, 255}, t);  // a destroyed texture draws as plain colour
  read();
  EXPECT_EQ(at(5, 5), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(SoftwareRenderBackendTest, ClipAndGradients) {
  backend.beginFrame(Color::black());
  PixelRect clip{8, 8, 16, 8};
  quad(0, 0, static_cast<float>(kW), static_cast<float>(kH), {255, 255, 255, 255}, 0, &clip);
  // A gradient from black on the left to white on the right, opaque.
  DrawVertex g[4] = {V(32, 20, 0, 0, 0, 255), V(64, 20, 255, 255, 255, 255), V(64, 32, 255, 255, 255, 255),
                     V(32, 32, 0, 0, 0, 255)};
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  backend.drawTriangles(g, 4, kQuad, 6, 0, nullptr);
  read();
  EXPECT_EQ(at(8, 8)[0], 255);
  EXPECT_EQ(at(23, 15)[0], 255);
  EXPECT_EQ(at(7, 8)[0], 0);
  EXPECT_EQ(at(24, 8)[0], 0);
  EXPECT_EQ(at(8, 16)[0], 0);
  EXPECT_LT(at(33, 25)[0], 16);
  EXPECT_NEAR(at(48, 25)[0], 128, 6);
  EXPECT_GT(at(62, 25)[0], 240);
}

}  // namespace
