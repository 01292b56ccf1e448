#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct FT_SizeRec_;
struct hb_font_t;
struct hb_buffer_t;

namespace engine {

/// One font face at one pixel size, read with FreeType and shaped with HarfBuzz: its line
/// metrics, whether it has a glyph, the extent of a run of text and the run drawn into an
/// RGBA picture. Glyphs are rasterised once and kept, so measuring and drawing text already
/// seen allocates nothing.
///
/// A run is shaped in one direction: joined Arabic forms, conjuncts, marks placed on their
/// base, kerning and ligatures come from the face's own tables. Glyphs go on whole pixels,
/// hinted; a face drawn bold without a bold file is widened by a tenth of its size, the rows
/// smeared to the right. A face of colour bitmaps (emoji) is drawn from its strike, scaled to
/// the size asked for.
class Font {
 public:
  /// The extent of a run: its box in pixels, and where its pen starts inside the box (a glyph
  /// reaching left of the pen or above the ascent moves the rest right or down).
  struct Extent {
    int width = 0;
    int height = 0;
    int xStart = 0;
    int yStart = 0;
  };
  /// One glyph of the run last measured or drawn, in the order it is seen, left to right.
  struct ShapedGlyph {
    uint32_t index = 0;    // the face's glyph; 0 is its missing-glyph box
    int x = 0;             // ink's left edge from the pen's start, pixels
    int width = 0;         // ink width, pixels
    int advance = 0;       // pixels
    uint32_t cluster = 0;  // byte offset in the run of the text it stands for
    bool colour = false;
  };

  /// `face` stays owned by the caller and must outlive the font; `ok()` says whether the size
  /// could be made.
  Font(FT_FaceRec_* face, int pixelSize, bool embolden);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] bool ok() const noexcept { return size_ != nullptr && hb_ != nullptr; }
  [[nodiscard]] int ascent() const noexcept { return ascent_; }
  /// Ascent to descent.
  [[nodiscard]] int height() const noexcept { return height_; }
  /// Baseline to baseline.
  [[nodiscard]] int lineSkip() const noexcept { return lineSkip_; }
  /// Whether the face maps the code point to a glyph of its own.
  [[nodiscard]] bool provides(uint32_t codePoint) const;
  /// The face's glyph for a code point (0: none), as its character map gives it.
  [[nodiscard]] uint32_t glyphIndex(uint32_t codePoint) const;
  /// Whether the face draws colour bitmaps.
  [[nodiscard]] bool colour() const noexcept { return colour_; }

  /// The box of UTF-8 text on one line, shaped right to left or left to right.
  [[nodiscard]] Extent measure(std::string_view text, bool rightToLeft = false);
  /// Draws UTF-8 text with its box's top left at (x, y) of an RGBA8 picture `width` x `height`:
  /// the box takes `rgb`, its alpha the glyphs' coverage times `alpha` (the larger where glyphs
  /// overlap) and 0 between them; colour glyphs keep their own colours. Whatever the box
  /// covered before is replaced.
  void draw(std::string_view text, bool rightToLeft, uint8_t* rgba, int width, int height, int x, int y, uint32_t rgb,
            uint8_t alpha);
  /// The glyphs of the run last measured or drawn.
  [[nodiscard]] const std::vector<ShapedGlyph>& shaped() const noexcept { return shaped_; }

 private:
  struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    bool colour = false;  // four bytes a pixel (straight RGBA) rather than one
    size_t offset = 0;    // into coverage_
  };
  struct Placed {
    const Glyph* glyph;
    int x;  // whole pixels from the pen's start
    int y;  // whole pixels, down from the baseline
  };

  bool activate() const;
  const Glyph& glyph(uint32_t index);
  void storeColour(Glyph& g, const uint8_t* bgra, int width, int rows, int pitch);
  Extent place(std::string_view text, bool rightToLeft);

  FT_FaceRec_* face_;
  FT_SizeRec_* size_ = nullptr;
  hb_font_t* hb_ = nullptr;
  hb_buffer_t* buffer_ = nullptr;
  bool embolden_;
  bool colour_ = false;
  float bitmapScale_ = 1;  // target pixels per strike pixel, for faces of fixed-size bitmaps
  int overhang_ = 0;
  int ascent_ = 0;
  int height_ = 0;
  int lineSkip_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;  // by glyph index; nodes stay put as it grows
  std::vector<uint8_t> coverage_;              // every glyph's rows, one byte a pixel (four for colour)
  std::vector<Placed> placed_;                 // the last run placed
  std::vector<ShapedGlyph> shaped_;
};

}  // namespace engine
