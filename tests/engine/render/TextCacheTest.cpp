// Labels as the text cache rasterises them, read from the textures it uploads: the line
// metrics the layouts were made with, kerning, bold, colours and tag alpha, CJK by fallback;
// names in every script as a reader sees them (joined, ordered, marks on their bases, no boxes).
#include "engine/render/TextCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::BackendTexture;
using engine::TextCache;
using Seen = std::vector<TextCache::SeenGlyph>;
using engine::TextStyle;

// Keeps every uploaded texture's pixels.
class RecordingBackend : public engine::RenderBackend {
 public:
  // One upload: four bytes a pixel, row after row with no padding, alpha in the fourth byte.
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  [[nodiscard]] int width() const override { return 1280; }
  [[nodiscard]] int height() const override { return 720; }
  [[nodiscard]] BackendTexture createTexture(int w, int h, const uint8_t* rgba) override {
    // Ids count up from 1 and are not reused, so 0 never names a picture and an old id cannot
    // quietly find a newer one. The pixels are copied, so a test can read them after the call
    // returns.
    pictures[++last] = {w, h, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
    return last;
  }
  // A freed texture leaves the map, so a later pictures.at() on its id throws instead of handing
  // back stale pixels.
  void destroyTexture(BackendTexture texture) override { pictures.erase(texture); }
  void beginFrame(engine::Color) override {}
  void drawTriangles(const engine::DrawVertex*, int, const int*, int, BackendTexture, const engine::PixelRect*) override {}
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>&) override { return false; }

  // A std::map keeps its elements in place when others are added, so a reference from draw() stays
  // good across later uploads, until that texture is destroyed.
  std::map<BackendTexture, Picture> pictures;
  BackendTexture last = 0;
};

// A cache over the recording backend. The backend is declared before text, so it is built first
// and destroyed last, and the cache's reference to it holds for the cache's whole life.
class TextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(text.hasFont()) << "DejaVu Sans (fonts-dejavu-core) is needed for text tests";
  }
  // Asks the cache for a label and returns the pixels uploaded for it. A null image fails the test
  // but still returns an empty picture of width 0, so the caller can go on without a crash.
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
        // Ink is judged by alpha alone, whatever the colour. The break makes a column count once
        // however many of its pixels are inked.
        if (p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] > 0) {
          ++n;
          break;
        }
      }
    }
    return n;
  }

  RecordingBackend backend;
  TextCache text{backend};
};

TEST_F(TextCacheTest, LineHeightsAreTheOnesTheLayoutsWereMadeWith) {
  // DejaVu Sans and its bold face: ascent to descent, rounded up as the layouts have always had it.
  const int cases[][3] = {{12, 14, 14}, {36, 42, 42}, {54, 63, 63}, {72, 84, 84}, {130, 152, 152}};
  // Each row holds the size, the regular line height and the bold one. The drawn picture must be
  // exactly as high as lineHeight() says, so a one-line label carries no padding.
  for (const auto& c : cases) {
    EXPECT_EQ(text.lineHeight(c[0], false), c[1]) << c[0] << " px";
    EXPECT_EQ(text.lineHeight(c[0], true), c[2]) << c[0] << " px bold";
    EXPECT_EQ(draw("Play", Style(c[0])).height, c[1]) << "a one-line label is one line high, " << c[0] << " px";
  }
}

TEST_F(TextCacheTest, KernedPairsSitCloserAndAWordIsAsWideAsItsLabel) {
  const int av = text.measure("AV", 72, false);
  // The margin of 2 pixels keeps rounding of the separate widths from passing as kerning.
  EXPECT_LT(av, text.measure("A", 72, false) + text.measure("V", 72, false) - 2) << "A and V kern";
  EXPECT_EQ(text.measure("HH", 72, false), 2 * text.measure("H", 72, false)) << "no pair, no change";
  EXPECT_EQ(draw("AV", Style(72)).width, av);
  EXPECT_EQ(text.measure("", 72, false), 0);
  // Blanks leave no ink, so a width taken from the inked area would give 0 here. Comparing with
  // two spaces, not three, leaves room for rounding.
  EXPECT_GT(text.measure("   ", 72, false), 2 * text.measure(" ", 72, false)) << "spaces count by their advance";
}

TEST_F(TextCacheTest, BoldIsDrawnFromTheBoldFaceOrWidenedWhereThereIsNone) {
  EXPECT_GT(text.measure("Play", 54, true), text.measure("Play", 54, false));
  const char* cjk = "\u5927\u767d\u9ca8\u9c7c";  // drawn with the CJK font, which has no bold file
  const auto& regular = draw(cjk, Style(54));
  const auto& bold = draw(cjk, Style(54, true));
  if (regular.width == 0) GTEST_SKIP() << "no CJK font installed";
  // Four glyphs at 54 px: a tenth is 5.4, taken as 5 whole pixels each, so the label grows by 20.
  EXPECT_EQ(bold.width, regular.width + 4 * 5) << "each glyph a tenth of the size wider";
  EXPECT_EQ(bold.height, regular.height);
  auto ink = [](const RecordingBackend::Picture& p) {
    long sum = 0;
    // Starts at byte 3 and steps by 4, so only alpha is summed: the total coverage of the picture.
    for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i];
    return sum;
  };
  EXPECT_GT(ink(bold), ink(regular) * 5 / 4) << "emboldened strokes carry more ink";
}

TEST_F(TextCacheTest, GlyphsTakeTheRunsColourAndAlpha) {
  // The last two digits of the first tag are its alpha, hex 80 or 128 of 255. The second tag has
  // none and is drawn at full alpha.
  const auto& p = draw("<color=#ff000080>I</color><color=#00ff00>I</color>", Style(72));
  int half = 0, green = 0;
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    const uint8_t* px = &p.rgba[i];
    // A pixel without coverage shows nothing, so its colour is not checked.
    if (px[3] == 0) continue;
    // The colour must be pure even on the soft edges of a glyph: coverage goes into alpha alone
    // and is not multiplied into red, green or blue.
    if (px[0] == 255 && px[1] == 0 && px[2] == 0) {
      EXPECT_LE(px[3], 128);
      // Only fully covered pixels reach 128; edge pixels fall below it, which the check above
      // allows.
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

// A label whose size changes every frame (a world label as the camera drifts, a label a tween
// scales) is drawn from an image it already has, scaled, instead of being rasterised anew each
// frame; it is drawn as large as its own image would be.
TEST_F(TextCacheTest, ALabelWhoseSizeKeepsMovingIsDrawnScaledFromAnImageItHas) {
  // The reference: a second cache with its own backend, asked without a drawScale, so it has to
  // build an image of the right size every frame. Its count of 30 at the end confirms that it did.
  RecordingBackend exactBackend;
  TextCache exact{exactBackend};
  const int before = text.builds();
  for (int frame = 0; frame < 30; ++frame) {
    // The box width gets an extra pixel on odd frames, so it does not grow in exact step with the
    // scale: 300, then 306 + 1, then 312. Reuse has to put up with that rounding noise.
    TextStyle style = Style(56);
    style.scale = 1.0f + 0.02f * static_cast<float>(frame);  // 1.0 to 1.58
    // As a world label: wrapped and fitted to its box, which the projection scales as well.
    style.boxWidth = style.wrapWidth = static_cast<int>(std::lround(300 * style.scale)) + frame % 2;
    style.boxHeight = static_cast<int>(std::lround(70 * style.scale));
    style.minScale = 0.6f;
    float drawScale = 0;
    const engine::TextImage* image = text.get("3", style, &drawScale);
    ASSERT_NE(image, nullptr) << "frame " << frame;
    const engine::TextImage* own = exact.get("3", style);
    ASSERT_NE(own, nullptr);
    // What the viewer sees is the image's size times drawScale, so that product is compared with
    // the exact image, with 2 pixels allowed for rounding.
    EXPECT_NEAR(static_cast<float>(image->width) * drawScale, static_cast<float>(own->width), 2.0f) << "frame " << frame;
    EXPECT_NEAR(static_cast<float>(image->height) * drawScale, static_cast<float>(own->height), 2.0f) << "frame " << frame;
    EXPECT_LE(drawScale, 1.2f + 1e-3f) << "never stretched more than a fifth, frame " << frame;
    EXPECT_GE(drawScale, 1 / 1.2f - 1e-3f) << "frame " << frame;
    text.endFrame();
  }
  // If each new image is built at the size that passed the limit, builds fall near scales 1.0,
  // 1.22 and 1.48, and the last one serves up to 1.58. The bound of 4 leaves one to spare.
  EXPECT_LE(text.builds() - before, 4) << "a new image each fifth larger, not one a frame";
  EXPECT_EQ(exact.builds(), 30);
}

// Once the size holds still, the label gets a sharp image of its own size; and where nothing
// moves, or the image would stand in for something else, it is built as before.
TEST_F(TextCacheTest, ALabelThatHoldsItsSizeGetsItsOwnImage) {
  TextStyle at1 = Style(56);
  TextStyle at11 = at1;
  // 1.1 is within a fifth of 1.0, so the image made for at1 may stand in at first.
  at11.scale = 1.1f;
  ASSERT_NE(text.get("Half Time", at1), nullptr);
  text.endFrame();
  float drawScale = 0;
  int framesScaled = 0;
  // endFrame() sits in the loop's increment, so the break below skips it. The repeated request
  // after the loop therefore falls in the same frame as the one that got the sharp image.
  for (int frame = 0; frame < 20; ++frame, text.endFrame()) {
    const engine::TextImage* image = text.get("Half Time", at11, &drawScale);
    ASSERT_NE(image, nullptr);
    if (drawScale == 1.0f) {
      EXPECT_FLOAT_EQ(image->scale, 1.1f) << "its own image";
      break;
    }
    // The image at scale 1.0 stands in for 1.1, so it has to be enlarged by exactly that ratio.
    EXPECT_FLOAT_EQ(drawScale, 1.1f);
    ++framesScaled;
  }
  EXPECT_EQ(drawScale, 1.0f) << "still drawn scaled after 20 frames at one size";
  EXPECT_GT(framesScaled, 0) << "the first frames at the new size are drawn from the old image";
  EXPECT_LE(framesScaled, 10);
  const int built = text.builds();
  EXPECT_NE(text.get("Half Time", at11, &drawScale), nullptr);
  EXPECT_EQ(drawScale, 1.0f);
  EXPECT_EQ(text.builds(), built) << "and keeps it";

  // A request that must not be served by any image already there. With askScale false the caller
  // passes no drawScale pointer and so could not know that it has to scale.
  struct Case {
    const char* what;
    const char* label;
    TextStyle style;
    bool askScale;
  };
  TextStyle far = at1, red = at1, green = at1, bold = at1;
  far.scale = 1.5f;  // a third larger than the nearest image, at 1.1
  // 1.05 lies within a fifth of the images at 1.0 and 1.1, so size alone would allow reuse; only
  // the colour, the weight or the missing drawScale can be the reason for a new image.
  red.scale = green.scale = bold.scale = 1.05f;
  red.rgb = 0xff0000;
  green.rgb = 0x00ff00;
  bold.bold = true;
  // A fitted label in a box, then the same label at about the same size in a narrower one.
  TextStyle wide = at1, narrow = at1;
  wide.boxWidth = wide.wrapWidth = 600;
  wide.boxHeight = narrow.boxHeight = 80;
  wide.minScale = narrow.minScale = 0.6f;
  // Had the box grown with the text it would be 600 * 1.05 = 630 wide. At 200 the label may have
  // to be fitted differently, so the wide image cannot stand in for it.
  narrow.boxWidth = narrow.wrapWidth = 200;
  narrow.scale = 1.05f;
  // Builds the wide image first, so that the narrow case has a near match to turn down.
  ASSERT_NE(text.get("Half Time", wide), nullptr);
  text.endFrame();
  const Case cases[] = {
      {"more than a fifth larger", "Half Time", far, true},
      {"fitted to a box that did not grow with it", "Half Time", narrow, true},
      {"another colour", "Half Time", red, true},
      {"bold", "Half Time", bold, true},
      {"another text", "Half time", at11, true},
      {"a caller that cannot draw scaled", "Half Time", green, false},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, as every case adds one image and those images stay candidates for
    // the cases after it.
    const int now = text.builds();
    float scale = 0;
    const engine::TextImage* image = text.get(c.label, c.style, c.askScale ? &scale : nullptr);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(text.builds(), now + 1) << c.what << " gets an image of its own";
    if (c.askScale) {
      EXPECT_EQ(scale, 1.0f) << c.what;
    }
    // A label fitted to a box may be shrunk, so its final scale cannot be told from the style; its
    // width against the box is checked instead.
    if (c.style.boxWidth == 0) {
      EXPECT_FLOAT_EQ(image->scale, c.style.scale) << c.what;
    } else {
      EXPECT_LE(image->width, c.style.boxWidth) << c.what << " fits its own box";
    }
    text.endFrame();
  }

  // Two labels of one text, each at a size of its own close to an image's, asked every frame:
  // that image stands in for both a while, never for good.
  ASSERT_NE(text.get("Kills:3", at1), nullptr);
  text.endFrame();
  TextStyle at102 = at1, at104 = at1;
  at102.scale = 1.02f;
  at104.scale = 1.04f;
  int frames = 0;
  float first = 0, second = 0;
  // Both sizes are asked for within each frame, so the size last asked for this text changes with
  // every request. Waiting for one size to repeat without a change between would never end, and
  // the loop would run to 200 and fail the upper bound below.
  for (; frames < 200; ++frames, text.endFrame()) {
    ASSERT_NE(text.get("Kills:3", at102, &first), nullptr);
    ASSERT_NE(text.get("Kills:3", at104, &second), nullptr);
    if (first == 1.0f && second == 1.0f) break;
  }
  EXPECT_GT(frames, 6) << "neither size held still for the image";
  EXPECT_LE(frames, 80) << "both labels get their own images within about a second";
}

// A style with only the size set, for the fixture below, which does not derive from TextCacheTest
// and so cannot use its Style().
TextStyle PlainStyle(int px) {
  TextStyle s;
  s.fontSize = px;
  return s;
}

// The glyph standing for the character at `byte`, or none.
const TextCache::SeenGlyph* At(const Seen& seen, size_t byte) {
  // Bytes are offsets into the UTF-8 text, not character numbers. The first match in seen order is
  // returned, and the pointer is good only while the vector lives.
  auto it = std::find_if(seen.begin(), seen.end(), [&](const TextCache::SeenGlyph& g) { return g.byte == byte; });
  return it == seen.end() ? nullptr : &*it;
}

// Each case lays out one text and checks its glyphs by position from left to right. Bytes tell
// which character a glyph came from, so comparing the two orders shows whether the line was
// reordered.
TEST_F(TextCacheTest, NamesInEveryScriptReadAsTheirWritersMeanThem) {
  struct Case {
    const char* what;
    const char* text;
    const char* font;  // the package's file the case needs (skipped where it is missing)
    // The cache is passed along so that a check can look up the glyph of a single character and
    // compare it with the one chosen within the word.
    std::function<void(TextCache&, const Seen&)> check;
  };
  const char* deva = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
  const char* cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  const char* emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  const Case cases[] = {
      {"Latin, left to right", "Finn", nullptr,
       [](TextCache&, const Seen& s) {
         ASSERT_EQ(s.size(), 4u);
         for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].byte, i) << "letters in the order they are written";
       }},
      {"Arabic: joined forms, right to left", "\u0633\u0644\u0627\u0645", nullptr,
       [](TextCache& t, const Seen& s) {
         // Seen at the start of the word, lam and alef as their ligature, meem alone after alef.
         ASSERT_EQ(s.size(), 3u);
         EXPECT_EQ(s[0].glyph, t.glyphIndex(0, 0x0645)) << "meem, last in writing, is leftmost";
         // U+FEFC and U+FEB3 are code points for ready-joined forms. Looking them up names the
         // glyphs expected from joining, without fixed glyph numbers that would depend on the font
         // file.
         EXPECT_EQ(s[1].glyph, t.glyphIndex(0, 0xFEFC)) << "lam-alef, final form";
         EXPECT_EQ(s[2].glyph, t.glyphIndex(0, 0xFEB3)) << "seen, initial form, rightmost";
         EXPECT_EQ(s[2].byte, 0u);
       }},
      {"Hebrew, right to left", "\u05E9\u05DC\u05D5\u05DD", nullptr,
       [](TextCache&, const Seen& s) {
         ASSERT_EQ(s.size(), 4u);
         // Each Hebrew letter takes two bytes, so the four start at 0, 2, 4 and 6 and are seen
         // from the left as 6, 4, 2, 0.
         for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].byte, 6 - 2 * i) << "the first letter is rightmost";
       }},
      {"a combining mark on its base", "q\u0301", nullptr,
       [](TextCache&, const Seen& s) {
         // Unicode has no single character for q with an acute, so the pair cannot be composed
         // into one glyph and the mark has to be placed by itself.
         ASSERT_EQ(s.size(), 2u);
         EXPECT_EQ(s[1].advance, 0) << "the mark takes no room of its own";
         EXPECT_GE(s[1].x, s[0].x);
         EXPECT_LE(s[1].x + s[1].width, s[0].x + s[0].advance) << "the accent sits over the q";
       }},
      {"Devanagari: the vowel sign i before its consonant", "\u0915\u093F", deva,
       [](TextCache& t, const Seen& s) {
         ASSERT_EQ(s.size(), 2u);
         EXPECT_NE(s[0].face, 0) << "drawn with the Devanagari face";
         // In the text ka is at byte 0 and the vowel sign at byte 3, so this order can only come
         // from shaping.
         EXPECT_EQ(s[0].glyph, t.glyphIndex(s[0].face, 0x093F)) << "i is written after ka and seen before it";
         EXPECT_EQ(s[1].glyph, t.glyphIndex(s[1].face, 0x0915));
       }},
      {"Devanagari: a conjunct", "\u0928\u092E\u0938\u094D\u0924\u0947", deva,
       [](TextCache& t, const Seen& s) {
         // Each Devanagari character takes three bytes, so sa, the third one, starts at byte 6.
         const TextCache::SeenGlyph* sta = At(s, 6);
         ASSERT_NE(sta, nullptr);
         EXPECT_NE(sta->glyph, t.glyphIndex(sta->face, 0x0938)) << "sa with virama and ta: one half form, not sa";
       }},
      {"CJK from its fallback face", "\u9CA8\u9C7C", cjk,
       [](TextCache&, const Seen& s) {
         ASSERT_EQ(s.size(), 2u);
         EXPECT_NE(s[0].face, 0);
       }},
      {"an emoji above U+FFFF, in colour", "\U0001F988", emoji,
       [](TextCache&, const Seen& s) {
         ASSERT_EQ(s.size(), 1u);
         EXPECT_TRUE(s[0].colour);
         EXPECT_GT(s[0].width, 30) << "scaled to the line, not a speck";
         EXPECT_LT(s[0].width, 60) << "scaled to the line, not the strike's 136 pixels";
       }},
      {"Latin, Arabic and an emoji in one name", "Finn \u0633\u0644\u0627\u0645 \U0001F988", emoji,
       [](TextCache&, const Seen& s) {
         // Spaces give no glyph here: four letters, three Arabic glyphs (lam and alef are one) and
         // the emoji make eight.
         ASSERT_EQ(s.size(), 8u);
         EXPECT_EQ(s[0].byte, 0u) << "Finn first: the line reads left to right";
         // The Arabic letters start at bytes 5, 7, 9 and 11. The word fills places 4 to 6, with
         // its last letter at 4 and its first at 6.
         EXPECT_EQ(s[4].byte, 11u) << "the Arabic word, right to left within it";
         EXPECT_EQ(s[6].byte, 5u);
         EXPECT_TRUE(s[7].colour) << "the shark last";
       }},
      {"an Arabic name with a Latin word", "\u0633\u0644\u0627\u0645 Finn", nullptr,
       [](TextCache&, const Seen& s) {
         // Three Arabic glyphs and four Latin letters, the space again left out. The first strong
         // letter is Arabic, which makes the whole line run right to left.
         ASSERT_EQ(s.size(), 7u);
         EXPECT_EQ(s[0].byte, 9u) << "Finn on the left: the line reads right to left";
         EXPECT_EQ(s[6].byte, 0u) << "the first Arabic letter at the right end";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A missing font skips only its own case, so the others still run; the printed line keeps the
    // gap visible in the log.
    if (c.font && !std::filesystem::exists(c.font)) {
      std::printf("skipped \"%s\": %s is not installed\n", c.what, c.font);
      continue;
    }
    const Seen seen = text.seen(c.text, 36);
    // Glyph 0 is a font's missing-glyph box.
    for (const auto& g : seen) EXPECT_NE(g.glyph, 0u) << "no missing-glyph box at byte " << g.byte;
    // The checks index glyphs as places from the left, so the list has to be in that order.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].x, seen[i].x);
    c.check(text, seen);
  }
}

TEST_F(TextCacheTest, EmojiKeepTheirColoursAndTheLineItsHeight) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")) {
    GTEST_SKIP() << "fonts-noto-color-emoji is not installed";
  }
  const auto& p = draw("Finn\U0001F988", Style(36, false, 0xffffff));
  std::set<uint32_t> colours;
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    // Only opaque pixels are counted, which leaves out soft edges. Letters alone would give a
    // single colour, white, so more than ten must come from the emoji.
    if (p.rgba[i + 3] == 255) colours.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
  }
  EXPECT_GT(colours.size(), 10u) << "the shark is drawn in its own colours, not the label's white";
  EXPECT_LE(p.height, text.lineHeight(36, false) + 8) << "the emoji is scaled to the line";
}

// A host that packs stand-ins for the faces and fetches the whole ones (the browser page): the
// fetches wait until the test lets them arrive or fail.
class TextCacheStandInTest : public ::testing::Test {
 protected:
  static constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // DejaVu Serif stands in: Latin letters of its own, no Arabic, as a packed subset has none.
  static constexpr const char* kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  static constexpr const char* kSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
  static constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  // One request by the cache, kept with its callback. Nothing arrives until a test calls done,
  // with true for a font that came and false for one that did not.
  struct Asked {
    std::string path;
    std::function<void(bool)> done;
  };

  void SetUp() override {
    for (const char* f : {kSans, kSansBold, kSerif, kSerifBold}) {
      ASSERT_TRUE(std::filesystem::exists(f)) << f << " (fonts-dejavu-core) is needed for text tests";
    }
  }
  engine::FontFetcher Fetcher() {
    return [this](const std::string& path, std::function<void(bool)> done) {
      asked.push_back({path, std::move(done)});
      return true;
    };
  }
  static engine::FontFiles Files(const char* regular, const char* bold) {
    engine::FontFiles f;
    f.regular = regular;
    f.bold = bold;
    return f;
  }
  engine::FontFiles WithStandIns() const {
    engine::FontFiles f = Files(kSans, kSansBold);
    f.regularStandIn = kSerif;
    f.boldStandIn = kSerifBold;
    // The CJK file is listed with the range of characters it serves. U+9CA8, used in the tests,
    // lies inside it.
    f.fetched.push_back({kCjk, {{0x2E80, 0x9FFF}}});
    return f;
  }
  // The same glyphs in the same places.
  static void ExpectSame(const Seen& got, const Seen& want, const char* what) {
    // The assertion leaves only this helper, not the calling test, but it does so before the loop
    // could index past the shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].glyph, want[i].glyph) << what << ", glyph " << i;
      EXPECT_EQ(got[i].x, want[i].x) << what << ", glyph " << i;
      EXPECT_EQ(got[i].advance, want[i].advance) << what << ", glyph " << i;
    }
  }

  RecordingBackend backend;
  std::vector<Asked> asked;
  TextCache serif{backend, Files(kSerif, kSerifBold), [](const std::string&, std::function<void(bool)>) { return false; }};
  TextCache sans{backend, Files(kSans, kSansBold), [](const std::string&, std::function<void(bool)>) { return false; }};
};

TEST_F(TextCacheStandInTest, WholeFacesReplaceTheirStandInsAsTheyArrive) {
  TextCache text(backend, WithStandIns(), Fetcher());
  ASSERT_EQ(asked.size(), 2u) << "both whole faces are asked for at once";
  EXPECT_EQ(asked[0].path, kSans);
  EXPECT_EQ(asked[1].path, kSansBold);

  const char* name = "Finn \u0633\u0644\u0627\u0645";
  const Seen before = text.seen(name, 36);
  // The space is left out again. Without joining, the four Arabic letters stay four glyphs, where
  // the whole face gives three.
  ASSERT_EQ(before.size(), 8u) << "four letters, then four boxes: nothing to join them";
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(before[i].glyph, serif.glyphIndex(0, static_cast<uint32_t>(name[i])));
  for (size_t i = 4; i < before.size(); ++i) EXPECT_EQ(before[i].glyph, 0u) << "Arabic is a box in the stand-in";
  EXPECT_EQ(text.measure("Finn", 54, true), serif.measure("Finn", 54, true));
  const engine::TextImage* label = text.get("Play", PlainStyle(54));
  ASSERT_NE(label, nullptr);
  const int builds = text.builds();
  (void)text.seen("\u9CA8", 36);
  EXPECT_EQ(asked.size(), 2u) << "no fallback is fetched while the whole faces may still hold the glyph";

  asked[0].done(true);
  text.endFrame();
  ExpectSame(text.seen(name, 36), sans.seen(name, 36), "the regular face arrived");
  EXPECT_EQ(text.measure("Finn", 54, true), serif.measure("Finn", 54, true)) << "bold is still its stand-in";
  const engine::TextImage* again = text.get("Play", PlainStyle(54));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(text.builds(), builds + 1) << "a label drawn with the stand-in is drawn again";
  const engine::TextImage* want = sans.get("Play", PlainStyle(54));
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(backend.pictures.at(again->texture).rgba, backend.pictures.at(want->texture).rgba);

  // The bold face is answered on its own, after the regular one, so each swap is seen apart from
  // the other.
  asked[1].done(true);
  text.endFrame();
  EXPECT_EQ(text.measure("Finn", 54, true), sans.measure("Finn", 54, true));
  EXPECT_EQ(text.lineHeight(54, true), sans.lineHeight(54, true));
  (void)text.seen("\u9CA8", 36);
  ASSERT_EQ(asked.size(), 3u) << "with the whole faces in, a glyph neither has fetches its fallback";
  EXPECT_EQ(asked[2].path, kCjk);
}

TEST_F(TextCacheStandInTest, AFaceThatDoesNotComeLeavesItsStandIn) {
  // Held by a pointer so that the test can destroy the cache while a fetch is still unanswered.
  auto text = std::make_unique<TextCache>(backend, WithStandIns(), Fetcher());
  ASSERT_EQ(asked.size(), 2u);
  // Both fetches fail, which settles them just as an arrival would: the cache is no longer
  // waiting, so the CJK request below can go out.
  asked[0].done(false);
  asked[1].done(false);
  text->endFrame();
  ExpectSame(text->seen("Finn", 36), serif.seen("Finn", 36), "the stand-in draws on");
  EXPECT_NE(text->get("Play", PlainStyle(54)), nullptr);
  (void)text->seen("\u9CA8", 36);
  EXPECT_EQ(asked.size(), 3u) << "fallbacks are fetched again once nothing else is on its way";

  // An answer after the cache is gone touches nothing of it (the sanitizer build would say).
  text.reset();
  // The third request, for the CJK file, was still open when the cache went; asked belongs to the
  // fixture, so its callback outlives the cache.
  asked[2].done(false);
  auto gone = std::make_unique<TextCache>(backend, WithStandIns(), Fetcher());
  // Three requests from the first cache and two from this one, so its own are numbers 3 and 4.
  ASSERT_EQ(asked.size(), 5u);
  gone.reset();
  // The same late answer but with success, the path on which a living cache would take up the new
  // face.
  asked[3].done(true);
  asked[4].done(true);
}

}  // namespace
