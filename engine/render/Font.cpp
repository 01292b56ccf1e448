/*
 * Lays out one line of UTF-8 text with FreeType and writes its coverage into an RGBA picture. Both
 * measure and draw go through place, which makes this font's size current on the shared face,
 * walks the code points, fetches glyphs from the cache and leaves pen positions in placed_. draw
 * then combines that list with the pixel rows in coverage_. Each call overwrites placed_, and
 * coverage_ may move as it grows, so glyphs refer to their rows by offset rather than by pointer.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>

#include "engine/render/RichText.h"

namespace engine {

namespace {

// 26.6 fixed point: whole pixels down and up.
int Floor6(FT_Pos v) { return static_cast<int>(v >> 6); }
// Adding 63 before the shift rounds up: 65 becomes 128 >> 6 = 2, while 64 stays 1.
int Ceil6(FT_Pos v) { return Floor6(v + 63); }

bool IsByteOrderMark(uint32_t cp) { return cp == 0xFEFF || cp == 0xFFFE; }

}  // namespace

// Any failure returns with size_ still null; ok() then reports false and place returns an empty
// extent.
Font::Font(FT_FaceRec_* face, int pixelSize, bool embolden) : face_(face), embolden_(embolden) {
  FT_Size size = nullptr;
  if (!face_ || FT_New_Size(face_, &size) != 0) return;
  // The new size has to be active first, because FreeType applies the size request to the face's
  // active size. Zero resolutions mean 72 dpi, where a point equals a pixel.
  if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0) != 0) {
    FT_Done_Size(size);
    return;
  }
  size_ = size;
  kerning_ = FT_HAS_KERNING(face_);
  if (FT_IS_SCALABLE(face_)) {
    const FT_Fixed scale = face_->size->metrics.y_scale;
    ascent_ = Ceil6(FT_MulFix(face_->ascender, scale));
    // Rounded once on the scaled difference, not as a sum of two rounded parts, so it can be a
    // pixel less than rounding ascent and descent separately.
    height_ = Ceil6(FT_MulFix(face_->ascender - face_->descender, scale));
    lineSkip_ = Ceil6(FT_MulFix(face_->height, scale));
  } else {
    ascent_ = Ceil6(face_->size->metrics.ascender);
    height_ = lineSkip_ = Ceil6(face_->size->metrics.height);
  }
  // In whole pixels: an emboldened face at 25 pixels per em gets 2, below 10 it gets none.
  overhang_ = embolden_ ? face_->size->metrics.y_ppem / 10 : 0;
}

Font::~Font() {
  if (size_) FT_Done_Size(size_);
}

// A face holds one active size; every font of the face makes its own current before use.
bool Font::activate() const { return size_ && (face_->size == size_ || FT_Activate_Size(size_) == 0); }

bool Font::provides(uint32_t codePoint) const { return face_ && FT_Get_Char_Index(face_, codePoint) != 0; }

// Needs the size to be active already, as place ensures. The entry is inserted before loading, so
// a glyph that failed is not tried again.
const Font::Glyph& Font::glyph(uint32_t index) {
  auto [it, added] = glyphs_.try_emplace(index);
  Glyph& g = it->second;
  if (!added) return g;
  // A glyph that does not load or render keeps no pixels and no advance.
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return g;
  FT_GlyphSlot slot = face_->glyph;
  g.advance = static_cast<int>(slot->metrics.horiAdvance) + overhang_ * 64;
  g.lsbDelta = static_cast<int>(slot->lsb_delta);
  g.rsbDelta = static_cast<int>(slot->rsb_delta);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bitmap = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const int inkWidth = static_cast<int>(bitmap.width);
  g.width = inkWidth + overhang_;
  // A glyph without ink, such as a space, stores no rows even when the overhang gives it a width.
  g.rows = inkWidth == 0 ? 0 : static_cast<int>(bitmap.rows);
  g.offset = coverage_.size();
  coverage_.resize(g.offset + static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
  for (int y = 0; y < g.rows; ++y) {
    const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* dst = coverage_.data() + g.offset + static_cast<size_t>(y) * static_cast<size_t>(g.width);
    for (int x = 0; x < inkWidth; ++x) {
      switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO: dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; break;
        // Two-bit levels 0 to 3 times 85, and four-bit levels 0 to 15 times 17, both span 0 to
        // 255.
        case FT_PIXEL_MODE_GRAY2: dst[x] = static_cast<uint8_t>(((src[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85); break;
        case FT_PIXEL_MODE_GRAY4: dst[x] = static_cast<uint8_t>(((src[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17); break;
        default: dst[x] = src[x]; break;
      }
    }
    // Emboldened: each pass adds every pixel's left neighbour, so strokes grow a pixel right.
    for (int pass = 0; pass < overhang_; ++pass) {
      // Runs right to left so each pixel adds its neighbour's value from before this pass. A row
      // 255, 0, 0 with an overhang of 2 becomes 255, 255, 0 and then 255, 255, 255.
      for (int x = g.width - 1; x > 0; --x) dst[x] = static_cast<uint8_t>(std::min(255, dst[x] + dst[x - 1]));
    }
  }
  return g;
}

Font::Extent Font::place(std::string_view text) {
  placed_.clear();
  Extent e;
  if (!activate()) return e;
  // maxY starts at the line height, so empty text or low glyphs still give a full-height box.
  int minX = 0, maxX = 0, minY = 0, maxY = height_;
  FT_Pos x = 0;
  int prevAdvance = 0;
  FT_UInt prevIndex = 0;
  int prevRsb = 0;
  bool first = true;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodePoint(text, i);
    if (IsByteOrderMark(cp)) continue;
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    const Glyph& g = glyph(index);
    // The advance is added one glyph late, so kerning and the drift correction act on the join;
    // the last one is counted after the loop.
    x += prevAdvance;
    prevAdvance = g.advance;
    if (kerning_) {
      FT_Vector kern{0, 0};
      if (prevIndex && index && FT_Get_Kerning(face_, prevIndex, index, FT_KERNING_UNFITTED, &kern) == 0) x += kern.x;
      prevIndex = index;
    }
    // Hinting moved the glyphs' edges: a gap or overlap of half a pixel or more at the join
    // takes a pixel off or on, before the pen goes back onto a whole pixel.
    if (!first) {
      const int drift = prevRsb - g.lsbDelta;
      if (drift > 32) {
        x -= 64;
      } else if (drift < -31) {
        x += 64;
      }
    }
    first = false;
    prevRsb = g.rsbDelta;
    // Rounds the pen to the nearest whole pixel in 26.6 units: 95 becomes 64, 96 becomes 128.
    x = (x + 32) & -64;
    placed_.push_back({&g, static_cast<int>(x)});
    const int left = Floor6(x) + g.left;
    const int top = ascent_ - g.top;
    minX = std::min(minX, left);
    maxX = std::max(maxX, left + g.width);
    minY = std::min(minY, top);
    maxY = std::max(maxY, top + g.rows);
  }
  maxX = std::max(maxX, Floor6(x + prevAdvance));  // a run of spaces is as wide as its advances
  e.width = maxX - minX;
  e.height = maxY - minY;
  // A glyph reaching 2 pixels left of the pen makes minX -2 and so starts the pen at 2.
  e.xStart = -minX;
  e.yStart = -minY;
  return e;
}

Font::Extent Font::measure(std::string_view text) { return place(text); }

void Font::draw(std::string_view text, uint8_t* rgba, int width, int height, int x, int y, uint32_t rgb,
                uint8_t alpha) {
  const Extent e = place(text);
  const auto r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8), b = static_cast<uint8_t>(rgb);
  // The box takes the colour at no alpha, so filtering at the glyphs' edges blends towards
  // their own colour rather than another run's.
  for (int py = std::max(y, 0); py < std::min(y + e.height, height); ++py) {
    uint8_t* dst = rgba + static_cast<size_t>(py) * static_cast<size_t>(width) * 4;
    for (int px = std::max(x, 0); px < std::min(x + e.width, width); ++px) {
      dst[px * 4] = r;
      dst[px * 4 + 1] = g;
      dst[px * 4 + 2] = b;
      dst[px * 4 + 3] = 0;
    }
  }
  for (const Placed& p : placed_) {
    const Glyph& glyph = *p.glyph;
    const int gx = x + e.xStart + Floor6(p.x) + glyph.left;
    const int gy = y + e.yStart + ascent_ - glyph.top;
    const int x0 = std::max(gx, 0), x1 = std::min(gx + glyph.width, width);
    const int y0 = std::max(gy, 0), y1 = std::min(gy + glyph.rows, height);
    for (int py = y0; py < y1; ++py) {
      const uint8_t* src = coverage_.data() + glyph.offset + static_cast<size_t>(py - gy) * static_cast<size_t>(glyph.width);
      uint8_t* dst = rgba + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
      for (int px = x0; px < x1; ++px, dst += 4) {
        const int cover = src[px - gx];
        if (cover == 0) continue;
        const auto a = static_cast<uint8_t>(cover * alpha / 255);
        // Keeping the larger alpha, instead of adding, stops overlapping neighbours from showing a
        // denser join.
        if (a <= dst[3]) continue;
        dst[0] = r;
        dst[1] = g;
        dst[2] = b;
        dst[3] = a;
      }
    }
  }
}

}  // namespace engine
