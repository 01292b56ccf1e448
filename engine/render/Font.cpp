/*
 * Shapes UTF-8 runs with HarfBuzz and turns their glyphs into pixels with FreeType. Measuring and
 * drawing both go through one placement step, which activates the font's size, shapes the text,
 * rasterises glyphs not seen before and computes the run's box. Pixels collect in one growing
 * buffer that glyphs refer to by offset, because growth may move it. The placed and shaped lists
 * hold just the latest run, so the next measure or draw overwrites them. Scalable faces keep one
 * coverage byte a pixel, while colour strikes are scaled down to straight RGBA.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "engine/render/RichText.h"

namespace engine {

namespace {

// 26.6 fixed point: whole pixels down and up.
int Floor6(FT_Pos v) { return static_cast<int>(v >> 6); }
// Adding 63 carries any fraction to the next pixel: 65 becomes 128 and gives 2, while an exact 64
// becomes 127 and still gives 1.
int Ceil6(FT_Pos v) { return Floor6(v + 63); }
// Halves go up, also below zero: 32 gives 1 and -32 gives 0.
int Round6(hb_position_t v) { return (v + 32) >> 6; }

// Also matches the mark with its bytes swapped. place() leaves both out of the run, so they take
// no glyph and no advance.
bool IsByteOrderMark(uint32_t cp) { return cp == 0xFEFF || cp == 0xFFFE; }

// The strike of a bitmap face nearest above the size (else its largest): scaling down keeps
// the detail that scaling up would blur.
int PickStrike(FT_Face face, int pixelSize) {
  // The search starts from entry 0, so the face needs at least one strike; the constructor checks
  // that before calling.
  int best = 0;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const FT_Pos ppem = face->available_sizes[i].y_ppem;
    const FT_Pos bestPpem = face->available_sizes[best].y_ppem;
    const bool bigEnough = ppem >= pixelSize * 64, bestBigEnough = bestPpem >= pixelSize * 64;
    // With strikes of 20, 40 and 100 pixels, a size of 32 moves from 20 to 40 and stays there,
    // since 100 is big enough but larger. A size of 128 has no big enough strike and climbs to
    // 100.
    if ((bigEnough && (!bestBigEnough || ppem < bestPpem)) || (!bigEnough && !bestBigEnough && ppem > bestPpem)) best = i;
  }
  return best;
}

}  // namespace

Font::Font(FT_FaceRec_* face, int pixelSize, bool embolden) : face_(face), embolden_(embolden) {
  FT_Size size = nullptr;
  // Each early return leaves size_ and hb_ null, so ok() is false and the metrics stay zero.
  if (!face_ || FT_New_Size(face_, &size) != 0) return;
  const bool scalable = FT_IS_SCALABLE(face_);
  // The new size is activated first because FreeType's sizing calls change the face's active size,
  // which may belong to another font. With both resolutions 0 FreeType assumes 72 dpi, where a
  // point is a pixel.
  const bool sized = FT_Activate_Size(size) == 0 &&
                     (scalable ? FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0) == 0
                               : face_->num_fixed_sizes > 0 && FT_Select_Size(face_, PickStrike(face_, pixelSize)) == 0);
  if (!sized) {
    FT_Done_Size(size);
    return;
  }
  // Stored only once sizing has worked; from here the destructor releases it.
  size_ = size;
  if (scalable) {
    const FT_Fixed scale = face_->size->metrics.y_scale;
    // Font units times the 16.16 scale give 26.6 pixels. Rounding up keeps a partly covered row
    // inside the line.
    ascent_ = Ceil6(FT_MulFix(face_->ascender, scale));
    height_ = Ceil6(FT_MulFix(face_->ascender - face_->descender, scale));
    lineSkip_ = Ceil6(FT_MulFix(face_->height, scale));
    // Whole pixels, rounded down: a size of 24 widens by 2, and one below 10 is not widened.
    overhang_ = embolden_ ? face_->size->metrics.y_ppem / 10 : 0;
    // Advances from FreeType's hinted outlines, so the pen and the rasterised glyphs agree.
    hb_ = hb_ft_font_create_referenced(face_);
    // Must match the flags glyph() loads outlines with, or advances and bitmaps would be hinted
    // differently.
    hb_ft_font_set_load_flags(hb_, FT_LOAD_DEFAULT);
  } else {
    // A strike of colour bitmaps: metrics and glyphs scaled from its size to the one asked
    // for; HarfBuzz places the glyphs from the face's own tables at that size.
    colour_ = FT_HAS_COLOR(face_);
    // A strike of 96 pixels asked for at 24 gives 0.25.
    bitmapScale_ = static_cast<float>(pixelSize) * 64.0f / static_cast<float>(face_->size->metrics.y_ppem * 64);
    const FT_Size_Metrics& m = face_->size->metrics;
    auto scaled = [&](FT_Pos v) { return static_cast<int>(std::ceil(static_cast<float>(v) * bitmapScale_ / 64.0f)); };
    ascent_ = scaled(m.ascender);
    height_ = scaled(m.ascender - m.descender);
    // Kept at least as large as the height, so consecutive lines do not overlap.
    lineSkip_ = std::max(height_, scaled(m.height));
    hb_face_t* hbFace = hb_ft_face_create_referenced(face_);
    hb_ = hb_font_create(hbFace);
    // The HarfBuzz font holds its own reference to the face, so this one can be dropped.
    hb_face_destroy(hbFace);
    // Makes HarfBuzz report positions in 26.6 pixels, the unit place() expects on both paths.
    hb_font_set_scale(hb_, pixelSize * 64, pixelSize * 64);
  }
  buffer_ = hb_buffer_create();
  // Without a buffer nothing can be shaped, so hb_ is dropped to make ok() false; size_ stays for
  // the destructor.
  if (!hb_buffer_allocation_successful(buffer_)) {
    hb_buffer_destroy(buffer_);
    buffer_ = nullptr;
    hb_font_destroy(hb_);
    hb_ = nullptr;
  }
}

Font::~Font() {
  // Each handle is checked because a constructor that stopped early leaves some of them null.
  if (buffer_) hb_buffer_destroy(buffer_);
  if (hb_) hb_font_destroy(hb_);
  if (size_) FT_Done_Size(size_);
}

// A face holds one active size; every font of the face makes its own current before use.
bool Font::activate() const { return ok() && (face_->size == size_ || FT_Activate_Size(size_) == 0); }

bool Font::provides(uint32_t codePoint) const { return glyphIndex(codePoint) != 0; }

// The character map does not depend on the active size, so this works without activate(), even
// when ok() is false.
uint32_t Font::glyphIndex(uint32_t codePoint) const { return face_ ? FT_Get_Char_Index(face_, codePoint) : 0; }

// Box-filters a premultiplied BGRA strike bitmap down to the font's size, stored as straight RGBA.
void Font::storeColour(Glyph& g, const uint8_t* bgra, int width, int rows, int pitch) {
  // Each target pixel averages the block of strike pixels it covers. At scale 0.25 a 96-pixel row
  // becomes 24 pixels, and target column 1 averages source columns 4 to 7.
  const float s = bitmapScale_;
  g.colour = true;
  g.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * s)));
  g.rows = std::max(1, static_cast<int>(std::lround(static_cast<float>(rows) * s)));
  g.offset = coverage_.size();
  // New bytes are zero, so pixels skipped below stay fully transparent.
  coverage_.resize(g.offset + static_cast<size_t>(g.width) * static_cast<size_t>(g.rows) * 4, 0);
  for (int dy = 0; dy < g.rows; ++dy) {
    const int sy0 = std::min(rows - 1, static_cast<int>(static_cast<float>(dy) / s));
    // The block spans at least one row, even when the strike is enlarged, so the pixel count n is
    // never zero.
    const int sy1 = std::clamp(static_cast<int>(static_cast<float>(dy + 1) / s), sy0 + 1, rows);
    for (int dx = 0; dx < g.width; ++dx) {
      const int sx0 = std::min(width - 1, static_cast<int>(static_cast<float>(dx) / s));
      const int sx1 = std::clamp(static_cast<int>(static_cast<float>(dx + 1) / s), sx0 + 1, width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        const uint8_t* src = bgra + static_cast<ptrdiff_t>(sy) * pitch + static_cast<ptrdiff_t>(sx0) * 4;
        for (int sx = sx0; sx < sx1; ++sx, src += 4) {
          for (int k = 0; k < 4; ++k) sum[k] += src[k];
        }
      }
      const unsigned n = static_cast<unsigned>((sy1 - sy0) * (sx1 - sx0));
      uint8_t* dst = coverage_.data() + g.offset + (static_cast<size_t>(dy) * static_cast<size_t>(g.width) + static_cast<size_t>(dx)) * 4;
      // Past the zero check sum[3] is at least n, so the divisions below have a nonzero divisor.
      // Source order is BGRA, hence red from sum[2]. Red stored as 128 at alpha 128 comes back as
      // 255.
      const unsigned a = sum[3] / n;
      if (a == 0) continue;
      // Premultiplied sums to straight colour: the canvas keeps colour and alpha apart.
      dst[0] = static_cast<uint8_t>(std::min(255u, sum[2] * 255 / sum[3]));
      dst[1] = static_cast<uint8_t>(std::min(255u, sum[1] * 255 / sum[3]));
      dst[2] = static_cast<uint8_t>(std::min(255u, sum[0] * 255 / sum[3]));
      dst[3] = static_cast<uint8_t>(a);
    }
  }
}

const Font::Glyph& Font::glyph(uint32_t index) {
  // The entry is made before loading, so a glyph that fails is remembered as empty and not tried
  // again.
  auto [it, added] = glyphs_.try_emplace(index);
  Glyph& g = it->second;
  if (!added) return g;
  // A glyph that does not load or render keeps no pixels.
  if (FT_Load_Glyph(face_, index, colour_ ? FT_LOAD_COLOR : FT_LOAD_DEFAULT) != 0) return g;
  FT_GlyphSlot slot = face_->glyph;
  // Glyphs that arrive as bitmaps skip rendering; outlines are rendered to grey coverage.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
    // storeColour() makes at least one pixel and reads the source for it, so an empty bitmap must
    // stop here.
    if (bitmap.width == 0 || bitmap.rows == 0) return g;
    g.left = static_cast<int>(std::lround(static_cast<float>(slot->bitmap_left) * bitmapScale_));
    g.top = static_cast<int>(std::lround(static_cast<float>(slot->bitmap_top) * bitmapScale_));
    storeColour(g, bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch);
    return g;
  }
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const int inkWidth = static_cast<int>(bitmap.width);
  g.width = inkWidth + overhang_;
  // A space has no ink: with zero rows it reserves no bytes, though its width still includes the
  // overhang.
  g.rows = inkWidth == 0 ? 0 : static_cast<int>(bitmap.rows);
  g.offset = coverage_.size();
  coverage_.resize(g.offset + static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
  for (int y = 0; y < g.rows; ++y) {
    const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* dst = coverage_.data() + g.offset + static_cast<size_t>(y) * static_cast<size_t>(g.width);
    for (int x = 0; x < inkWidth; ++x) {
      switch (bitmap.pixel_mode) {
        // Packed pixels start at the high bits. One bit becomes 0 or 255, two bits are multiplied
        // by 85 and four by 17, so full coverage is 255 in each mode.
        case FT_PIXEL_MODE_MONO: dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; break;
        case FT_PIXEL_MODE_GRAY2: dst[x] = static_cast<uint8_t>(((src[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85); break;
        case FT_PIXEL_MODE_GRAY4: dst[x] = static_cast<uint8_t>(((src[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17); break;
        default: dst[x] = src[x]; break;
      }
    }
    // Emboldened: each pass adds every pixel's left neighbour, so strokes grow a pixel right.
    for (int pass = 0; pass < overhang_; ++pass) {
      // Runs right to left so the neighbour still holds its value from before this pass; the other
      // way, ink would spread along the whole row. One pass turns 100, 200, 0 into 100, 255, 200.
      for (int x = g.width - 1; x > 0; --x) dst[x] = static_cast<uint8_t>(std::min(255, dst[x] + dst[x - 1]));
    }
  }
  return g;
}

Font::Extent Font::place(std::string_view text, bool rightToLeft) {
  // Cleared before anything can fail, so a font that cannot be activated leaves an empty run and a
  // zero box, and draw() then writes nothing.
  placed_.clear();
  shaped_.clear();
  Extent e;
  if (!activate()) return e;
  hb_buffer_clear_contents(buffer_);
  hb_buffer_set_content_type(buffer_, HB_BUFFER_CONTENT_TYPE_UNICODE);
  for (size_t i = 0; i < text.size();) {
    // Taken before NextCodePoint moves i on, so the cluster is the byte where the character
    // starts.
    const auto cluster = static_cast<unsigned>(i);
    const uint32_t cp = NextCodePoint(text, i);
    if (!IsByteOrderMark(cp)) hb_buffer_add(buffer_, cp, cluster);
  }
  // Set before the guess, which fills in only properties still unset, so the caller's direction
  // stands and the script comes from the text.
  hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer_);
  hb_shape(hb_, buffer_, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);

  // The box starts from the pen's origin and the full line height, so it can grow past them but
  // never shrink below them.
  int minX = 0, maxX = 0, minY = 0, maxY = height_;
  hb_position_t pen = 0;  // 26.6
  for (unsigned k = 0; k < count; ++k) {
    // After shaping, HarfBuzz's codepoint field holds a glyph index, not a character.
    const Glyph& g = glyph(info[k].codepoint);
    // A glyph's origin goes on a whole pixel: its bitmap was rasterised there.
    const int gx = Round6(pen + pos[k].x_offset);
    // HarfBuzz measures up and the picture counts rows down, hence the sign.
    const int gy = -Round6(pos[k].y_offset);
    // Bold smearing widens the advance too, except for marks with no advance, which must stay on
    // their base. The pen keeps its fraction: two advances of 672 units reach pixel 21, where
    // rounding each first would give 22.
    const int advance = pos[k].x_advance + (pos[k].x_advance != 0 ? overhang_ * 64 : 0);
    pen += advance;
    placed_.push_back({&g, gx, gy});
    const int left = gx + g.left;
    const int top = ascent_ - g.top + gy;
    shaped_.push_back({info[k].codepoint, left, g.width, Round6(advance), info[k].cluster, g.colour});
    // Glyphs without pixels do not stretch the box.
    if (g.width > 0 && g.rows > 0) {
      minX = std::min(minX, left);
      maxX = std::max(maxX, left + g.width);
      minY = std::min(minY, top);
      maxY = std::max(maxY, top + g.rows);
    }
  }
  maxX = std::max(maxX, Round6(pen));  // a run of spaces is as wide as its advances
  e.width = maxX - minX;
  e.height = maxY - minY;
  // Ink starting 3 pixels left of the pen gives minX -3, so the pen starts 3 pixels inside the
  // box.
  e.xStart = -minX;
  e.yStart = -minY;
  return e;
}

// Uses the same placement as draw(), so the measured box is the one drawn, and shaped() is
// refilled as a side effect.
Font::Extent Font::measure(std::string_view text, bool rightToLeft) { return place(text, rightToLeft); }

void Font::draw(std::string_view text, bool rightToLeft, uint8_t* rgba, int width, int height, int x, int y,
                uint32_t rgb, uint8_t alpha) {
  // Rasterises whatever the run needs first, so coverage_ does not grow while the loops below hold
  // pointers into it.
  const Extent e = place(text, rightToLeft);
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
    // Repeats place()'s position, shifted by the box's start, so the leftmost ink lands no further
    // left than x.
    const int gx = x + e.xStart + p.x + glyph.left;
    const int gy = y + e.yStart + ascent_ - glyph.top + p.y;
    // Clipped to the picture; src is indexed from gx and gy, so a glyph cut at the left or top
    // shows its remaining part.
    const int x0 = std::max(gx, 0), x1 = std::min(gx + glyph.width, width);
    const int y0 = std::max(gy, 0), y1 = std::min(gy + glyph.rows, height);
    const size_t bytes = glyph.colour ? 4 : 1;
    for (int py = y0; py < y1; ++py) {
      const uint8_t* src = coverage_.data() + glyph.offset + static_cast<size_t>(py - gy) * static_cast<size_t>(glyph.width) * bytes;
      uint8_t* dst = rgba + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
      for (int px = x0; px < x1; ++px, dst += 4) {
        const uint8_t* cover = src + static_cast<size_t>(px - gx) * bytes;
        const int coverage = glyph.colour ? cover[3] : cover[0];
        if (coverage == 0) continue;
        const auto a = static_cast<uint8_t>(coverage * alpha / 255);
        // Keeps the larger alpha where glyphs overlap instead of adding them, so joins do not
        // darken. Coverage 128 at alpha 200 gives 100, which replaces 60 but not 120.
        if (a <= dst[3]) continue;
        dst[0] = glyph.colour ? cover[0] : r;
        dst[1] = glyph.colour ? cover[1] : g;
        dst[2] = glyph.colour ? cover[2] : b;
        dst[3] = a;
      }
    }
  }
}

}  // namespace engine
