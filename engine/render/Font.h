#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct FT_SizeRec_;

namespace engine {

/// One font face at one pixel size, read with FreeType: its line metrics, whether it has a
/// glyph, the extent of a run of text and the run drawn into an RGBA picture. Glyphs are
/// rasterised once and kept, so measuring and drawing text already seen allocates nothing.
///
/// Glyphs go on whole pixels, hinted, with the face's kerning pairs and FreeType's rounding
/// correction between neighbours (lsb/rsb deltas); a face drawn bold without a bold file is
/// widened by a tenth of its size, the rows smeared to the right.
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

  /// `face` stays owned by the caller and must outlive the font; `ok()` says whether the size
  /// could be made.
  Font(FT_FaceRec_* face, int pixelSize, bool embolden);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] bool ok() const noexcept { return size_ != nullptr; }
  [[nodiscard]] int ascent() const noexcept { return ascent_; }
  /// Ascent to descent.
  [[nodiscard]] int height() const noexcept { return height_; }
  /// Baseline to baseline.
  [[nodiscard]] int lineSkip() const noexcept { return lineSkip_; }
  /// Whether the face maps the code point to a glyph of its own.
  [[nodiscard]] bool provides(uint32_t codePoint) const;

  /// The box of UTF-8 text on one line.
  [[nodiscard]] Extent measure(std::string_view text);
  /// Draws UTF-8 text with its box's top left at (x, y) of an RGBA8 picture `width` x `height`:
  /// the box takes `rgb`, its alpha the glyphs' coverage times `alpha` (the larger where glyphs
  /// overlap) and 0 between them. Whatever the box covered before is replaced.
  void draw(std::string_view text, uint8_t* rgba, int width, int height, int x, int y, uint32_t rgb, uint8_t alpha);

 private:
  struct Glyph {
    int advance = 0;  // 26.6
    int lsbDelta = 0;
    int rsbDelta = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    size_t offset = 0;  // into coverage_
  };
  struct Placed {
    const Glyph* glyph;
    int x;  // 26.6, on a whole pixel
  };

  bool activate() const;
  const Glyph& glyph(uint32_t index);
  Extent place(std::string_view text);

  FT_FaceRec_* face_;
  FT_SizeRec_* size_ = nullptr;
  bool embolden_;
  bool kerning_ = false;
  int overhang_ = 0;
  int ascent_ = 0;
  int height_ = 0;
  int lineSkip_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;  // by glyph index; nodes stay put as it grows
  std::vector<uint8_t> coverage_;              // every glyph's rows, one byte a pixel
  std::vector<Placed> placed_;                 // the last run placed
};

}  // namespace engine
