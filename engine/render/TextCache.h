#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/FontFetch.h"
#include "engine/render/FontFiles.h"
#include "engine/render/RenderBackend.h"

namespace engine {

/// How a label is drawn, in target pixels.
struct TextStyle {
  int fontSize = 36;     // in the label's units; <size=N> tags are too
  float scale = 1;       // target pixels per label unit
  uint32_t rgb = 0xffffff;  // the label's colour (its alpha is applied when drawing)
  bool bold = false;
  bool richText = true;
  int wrapWidth = 0;     // pixels; 0 runs on without wrapping
  int hAlign = 0;        // lines within the block: 0 left, 1 centre, 2 right
  /// The box the block must fit, in pixels (0: no limit on that side). A block too big for
  /// it is drawn smaller, down to minScale x scale, and then cut short with an ellipsis.
  int boxWidth = 0;
  int boxHeight = 0;
  float minScale = 1;
  /// Lines the block may take before it shrinks, however low boxHeight is (0: boxHeight decides).
  int maxLines = 0;
};

/// A drawn label: a texture of exactly its text block.
struct TextImage {
  BackendTexture texture = 0;
  int width = 0;
  int height = 0;
  /// The scale the block was drawn at (below the style's when it was shrunk to fit).
  float scale = 1;
  /// Whether the text was cut short to fit.
  bool cut = false;
};

/// Lays out and rasterises labels and keeps the results as backend textures, so
/// a label is drawn once and then reused until its text, size, colour or scale change; labels
/// not drawn for a couple of seconds are freed. Text is ordered with FriBidi, each run of one
/// direction and font shaped with HarfBuzz over FreeType's faces; a character the label's face
/// lacks is drawn from the first fallback face that has it. Faces the host lacks are fetched
/// with `fetch`: the whole faces behind stand-ins at once, a fallback when a label first needs it.
class TextCache {
 public:
  explicit TextCache(RenderBackend& backend, const FontFiles& files = FontFiles::Find(),
                     FontFetcher fetch = FetchFontFile);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// Whether a font was found; without one no text is drawn (the constructor says so in the log).
  [[nodiscard]] bool hasFont() const noexcept;
  /// The label drawn in `style`, built on first use; null when there is nothing to draw.
  /// With `drawScale`, a label whose size keeps changing may get its image at a size close
  /// by instead, to be drawn scaled by *drawScale (1 for an image of its own size).
  [[nodiscard]] const TextImage* get(std::string_view text, const TextStyle& style, float* drawScale = nullptr);
  /// Width in pixels of plain (untagged) text, for placing a caret.
  [[nodiscard]] int measure(std::string_view text, int pixelSize, bool bold);
  /// Line height in pixels at a size.
  [[nodiscard]] int lineHeight(int pixelSize, bool bold);

  /// A glyph as a reader sees plain text on one line: which face drew it (0 the regular one,
  /// then the fallbacks in the order the font files give them) and which of its glyphs.
  struct SeenGlyph {
    int face = 0;
    uint32_t glyph = 0;  // 0: the face's missing-glyph box
    int x = 0;           // ink's left edge in the line, pixels
    int width = 0;       // ink width
    int advance = 0;
    size_t byte = 0;     // where in the text the character it stands for starts
    bool colour = false;
  };
  /// The glyphs of plain text at a size, shaped, ordered and drawn as a label would be, left
  /// to right.
  [[nodiscard]] std::vector<SeenGlyph> seen(std::string_view text, int pixelSize);
  /// A face's own glyph for a code point, by its character map (0: it has none).
  [[nodiscard]] uint32_t glyphIndex(int face, uint32_t codePoint);
  /// Once per frame: frees the labels nobody drew for a while.
  void endFrame();

  /// Labels rasterised so far (cache misses).
  [[nodiscard]] int builds() const noexcept;
  /// Labels held now.
  [[nodiscard]] size_t size() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
