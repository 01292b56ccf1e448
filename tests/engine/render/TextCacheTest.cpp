// Labels as the text cache rasterises them, read from the textures it uploads: the line
// metrics the layouts were made with, kerning, bold, colours and tag alpha, CJK by fallback.
#include "engine/render/TextCache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using engine::BackendTexture;
using engine::TextCache;
using engine::TextStyle;

// Keeps every uploaded texture's pixels.
class RecordingBackend : public engine::RenderBackend {
 public:
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  [[nodiscard]] int width() const override { return 1280; }
  [[nodiscard]] int height() const override { return 720; }
  [[nodiscard]] BackendTexture createTexture(int w, int h, const uint8_t* rgba) override {
    // Handles start at 1, which leaves 0 free to mean no texture. The pixels are copied, so they
    // can still be read after the caller's buffer is gone.
    pictures[++last] = {w, h, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
    return last;
  }
  void destroyTexture(BackendTexture texture) override { pictures.erase(texture); }
  void beginFrame(engine::Color) override {}
  void drawTriangles(const engine::DrawVertex*, int, const int*, int, BackendTexture, const engine::PixelRect*) override {}
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>&) override { return false; }

  std::map<BackendTexture, Picture> pictures;
  BackendTexture last = 0;
};

class TextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a missing font is reported once by
    // name and not as a string of wrong sizes.
    ASSERT_TRUE(text.hasFont()) << "DejaVu Sans (fonts-dejavu-core) is needed for text tests";
  }
  // The reference points into the backend's map, whose entries do not move when others are added,
  // so two pictures can be held at once. It lasts until that texture is destroyed. A label without
  // an image fails the test and yields an empty picture.
  const RecordingBackend::Picture& draw(std::string_view s, const TextStyle& style) {
    const engine::TextImage* image = text.get(s, style);
    EXPECT_NE(image, nullptr) << s;
    static const RecordingBackend::Picture none;
    return image ? backend.pictures.at(image->texture) : none;
  }
  static TextStyle Style(int px, bool bold = false, uint32_t rgb = 0xffffff) {
    TextStyle s;
    s.fontSize = px;
    s.bold = bold;
    s.rgb = rgb;
    return s;
  }
  // The columns that hold any ink.
  static int InkColumns(const RecordingBackend::Picture& p) {
    int n = 0;
    for (int x = 0; x < p.width; ++x) {
      for (int y = 0; y < p.height; ++y) {
        // The fourth byte is alpha; one covered pixel is enough to count the column.
        if (p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] > 0) {
          ++n;
          break;
        }
      }
    }
    return n;
  }

  RecordingBackend backend;
  // Declared after the backend it refers to, so it is built later and destroyed first.
  TextCache text{backend};
};

TEST_F(TextCacheTest, LineHeightsAreTheOnesTheLayoutsWereMadeWith) {
  // DejaVu Sans and its bold face: ascent to descent, rounded up as the layouts have always had it.
  const int cases[][3] = {{12, 14, 14}, {36, 42, 42}, {54, 63, 63}, {72, 84, 84}, {130, 152, 152}};
  // Each row holds the font size, the regular line height and the bold line height.
  for (const auto& c : cases) {
    EXPECT_EQ(text.lineHeight(c[0], false), c[1]) << c[0] << " px";
    EXPECT_EQ(text.lineHeight(c[0], true), c[2]) << c[0] << " px bold";
    EXPECT_EQ(draw("Play", Style(c[0])).height, c[1]) << "a one-line label is one line high, " << c[0] << " px";
  }
}

TEST_F(TextCacheTest, KernedPairsSitCloserAndAWordIsAsWideAsItsLabel) {
  const int av = text.measure("AV", 72, false);
  // The margin of 2 asks for a gap at least 3 pixels tighter, more than rounding of the widths
  // would explain.
  EXPECT_LT(av, text.measure("A", 72, false) + text.measure("V", 72, false) - 2) << "A and V kern";
  EXPECT_EQ(text.measure("HH", 72, false), 2 * text.measure("H", 72, false)) << "no pair, no change";
  EXPECT_EQ(draw("AV", Style(72)).width, av);
  EXPECT_EQ(text.measure("", 72, false), 0);
  // Three spaces must measure wider than two, which would fail if blanks were trimmed or sized by
  // their ink.
  EXPECT_GT(text.measure("   ", 72, false), 2 * text.measure(" ", 72, false)) << "spaces count by their advance";
}

TEST_F(TextCacheTest, BoldIsDrawnFromTheBoldFaceOrWidenedWhereThereIsNone) {
  EXPECT_GT(text.measure("Play", 54, true), text.measure("Play", 54, false));
  const char* cjk = "\u5927\u767d\u9ca8\u9c7c";  // drawn with the CJK font, which has no bold file
  const auto& regular = draw(cjk, Style(54));
  const auto& bold = draw(cjk, Style(54, true));
  if (regular.width == 0) GTEST_SKIP() << "no CJK font installed";
  // Four glyphs, each widened by 54 / 10 = 5 whole pixels, add 20 to the label.
  EXPECT_EQ(bold.width, regular.width + 4 * 5) << "each glyph a tenth of the size wider";
  EXPECT_EQ(bold.height, regular.height);
  // Adds up the alpha bytes, so both thicker strokes and denser edges raise the sum.
  auto ink = [](const RecordingBackend::Picture& p) {
    long sum = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i];
    return sum;
  };
  EXPECT_GT(ink(bold), ink(regular) * 5 / 4) << "emboldened strokes carry more ink";
}

TEST_F(TextCacheTest, GlyphsTakeTheRunsColourAndAlpha) {
  // One letter per style: 0x80 caps the red letter's alpha at 128, while the green one has no
  // alpha in its tag and reaches 255.
  const auto& p = draw("<color=#ff000080>I</color><color=#00ff00>I</color>", Style(72));
  int half = 0, green = 0;
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    const uint8_t* px = &p.rgba[i];
    if (px[3] == 0) continue;
    // Edge pixels keep the full colour and carry their coverage in alpha alone, so the colour can
    // be compared exactly even where the letter covers a pixel in part.
    if (px[0] == 255 && px[1] == 0 && px[2] == 0) {
      EXPECT_LE(px[3], 128);
      // Counts the fully covered pixels, which sit exactly at the tag's alpha; without this count
      // a letter drawn too faint would still pass the upper limit.
      half += px[3] == 128;
    } else {
      EXPECT_EQ(px[0] * 65536 + px[1] * 256 + px[2], 0x00ff00);
      green += px[3] == 255;
    }
  }
  EXPECT_GT(half, 50) << "the tag's alpha scales the coverage";
  EXPECT_GT(green, 50);
  EXPECT_GT(InkColumns(p), 0);
}

}  // namespace
