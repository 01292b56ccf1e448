// The software rasteriser: coverage rules, blending, textures, clipping and the deferred clear.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/SoftwareRenderBackend.h"
#include "engine/tasks/WorkerTeam.h"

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

// Textured spans of every length over a coloured background, one texel a pixel: each pixel
// is the texel times the vertex colour laid over the background at the product of the two
// alphas (runs of clear texels leave it, opaque ones replace it), whatever its place in a span.
TEST_F(SoftwareRenderBackendTest, TexturedSpansBlendEveryTexelOverTheBackground) {
  const std::array<uint8_t, 4> background = {10, 200, 90, 255};
  const std::array<std::array<uint8_t, 4>, 3> colours = {{{255, 255, 255, 255}, {200, 100, 50, 180}, {255, 255, 255, 128}}};
  const uint8_t alphas[] = {0, 255, 128, 0, 0, 0, 0, 64, 255, 1, 254, 0, 200};
  for (int width : {1, 3, 4, 5, 8, 13}) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < width; ++i) {
      texels.insert(texels.end(), {static_cast<uint8_t>(i * 19), static_cast<uint8_t>(255 - i * 17), static_cast<uint8_t>(i * 70 % 256),
                                   alphas[i]});
    }
    BackendTexture t = backend.createTexture(width, 1, texels.data());
    for (const auto& c : colours) {
      backend.beginFrame(Color::black());
      quad(0, 0, static_cast<float>(kW), static_cast<float>(kH), background);
      quad(5, 2, 5.0f + static_cast<float>(width), 6, c, t);
      read();
      for (int i = 0; i < width; ++i) {
        const uint8_t* texel = &texels[static_cast<size_t>(i) * 4];
        double a = texel[3] * c[3] / 255.0 / 255.0;
        for (int ch = 0; ch < 3; ++ch) {
          double src = texel[ch] * c[static_cast<size_t>(ch)] / 255.0;
          double expected = src * a + background[static_cast<size_t>(ch)] * (1 - a);
          ASSERT_NEAR(at(5 + i, 3)[static_cast<size_t>(ch)], expected, 1.5)
              << "width " << width << ", texel " << i << ", channel " << ch << ", colour alpha " << static_cast<int>(c[3]);
        }
        ASSERT_EQ(at(5 + i, 3)[3], 255);
      }
      EXPECT_EQ(at(5 + width, 3), (std::array<int, 4>{10, 200, 90, 255})) << "the span ends with its quad";
    }
    backend.destroyTexture(t);
  }
}

// Opaque gradients across spans of every length: each pixel lies on the line between the
// corner colours, channel by channel.
TEST_F(SoftwareRenderBackendTest, OpaqueGradientSpansFollowTheirCorners) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int width : {2, 5, 7, 12, 33}) {
    backend.beginFrame(Color::black());
    auto w = static_cast<float>(width);
    DrawVertex g[4] = {V(1, 1, 250, 0, 40, 255), V(1 + w, 1, 10, 240, 200, 255), V(1 + w, 5, 10, 240, 200, 255),
                       V(1, 5, 250, 0, 40, 255)};
    backend.drawTriangles(g, 4, kQuad, 6, 0, nullptr);
    read();
    for (int i = 0; i < width; ++i) {
      double f = (i + 0.5) / width;
      std::array<int, 4> p = at(1 + i, 2);
      ASSERT_NEAR(p[0], 250 + (10 - 250) * f, 1.01) << "width " << width << ", pixel " << i;
      ASSERT_NEAR(p[1], 240 * f, 1.01) << "width " << width << ", pixel " << i;
      ASSERT_NEAR(p[2], 40 + 160 * f, 1.01) << "width " << width << ", pixel " << i;
      ASSERT_EQ(p[3], 255);
    }
    EXPECT_EQ(at(1 + width, 2), (std::array<int, 4>{0, 0, 0, 255}));
  }
}

// A busy frame of every kind of triangle (opaque, translucent, gradients, textured, clipped,
// tall ones across many bands, tiny and degenerate ones, overlapping in a set order) drawn on
// the caller alone and by teams of threads: the same picture to the byte.
TEST(SoftwareRenderBackendBands, ThePictureIsTheSameWhateverTheThreads) {
  constexpr int kWidth = 320, kHeight = 200;
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  for (int i = 0; i < 3000; ++i) {
    bool tall = i % 50 == 0;
    float cx = static_cast<float>(next(kWidth + 40) - 20), cy = static_cast<float>(next(kHeight + 40) - 20);
    float reach = tall ? 150.0f : static_cast<float>(next(40) + 1);
    auto corner = [&] {
      uint8_t alpha = i % 3 == 0 ? 255 : static_cast<uint8_t>(next(256));
      return V(cx + static_cast<float>(next(2001) - 1000) / 1000.0f * reach, cy + static_cast<float>(next(2001) - 1000) / 1000.0f * reach,
               static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)), i % 4 == 1 ? 255 : alpha,
               static_cast<float>(next(101)) / 100.0f, static_cast<float>(next(101)) / 100.0f);
    };
    for (int k = 0; k < 3; ++k) {
      indices.push_back(static_cast<int>(vertices.size()));
      vertices.push_back(corner());
    }
    if (i % 7 == 0) vertices.back() = vertices[vertices.size() - 2];  // a degenerate one now and then
  }
  std::vector<uint8_t> texels(8 * 8 * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 37 % 251);
  const PixelRect clip{40, 30, 200, 120};

  auto draw = [&](WorkerTeam* team) {
    SoftwareRenderBackend backend(kWidth, kHeight, team);
    BackendTexture texture = backend.createTexture(8, 8, texels.data());
    backend.beginFrame(Color(0.1f, 0.2f, 0.3f, 1));
    const int third = static_cast<int>(indices.size()) / 9 * 3;
    backend.drawTriangles(vertices.data(), static_cast<int>(vertices.size()), indices.data(), third, 0, nullptr);
    backend.drawTriangles(vertices.data(), static_cast<int>(vertices.size()), indices.data() + third, third, texture, nullptr);
    backend.drawTriangles(vertices.data(), static_cast<int>(vertices.size()), indices.data() + 2 * third,
                          static_cast<int>(indices.size()) - 2 * third, 0, &clip);
    backend.endFrame();
    std::vector<uint8_t> out;
    EXPECT_TRUE(backend.readPixels(out));
    return out;
  };
  std::vector<uint8_t> alone = draw(nullptr);
  for (int workers : {1, 3, 6}) {
    WorkerTeam team(workers);
    std::vector<uint8_t> shared = draw(&team);
    ASSERT_EQ(shared.size(), alone.size());
    size_t differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) differing += alone[i] != shared[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << workers << " workers";
  }
}

// Triangles wait for the end of the frame: a texture freed or a new frame begun in between
// still shows what was drawn before.
TEST_F(SoftwareRenderBackendTest, DrawsBeforeATextureIsFreedShowIt) {
  const uint8_t red[4] = {255, 0, 0, 255};
  BackendTexture t = backend.createTexture(1, 1, red);
  backend.beginFrame(Color::black());
  quad(0, 0, 20, 10, {255, 255, 255, 255}, t);
  backend.destroyTexture(t);
  quad(20, 0, 40, 10, {0, 0, 255, 255}, t);
  read();
  EXPECT_EQ(at(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(25, 5), (std::array<int, 4>{0, 0, 255, 255})) << "the freed texture draws as plain colour";
}

}  // namespace
