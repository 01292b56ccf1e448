/*
 * Turns a text and its style into a texture and finds it again by a key of the inputs that shape
 * the picture. On a miss the text is parsed into styled runs, split into pieces of one font,
 * placed on lines, shrunk or cut to its box, drawn into a memory canvas and uploaded. The runs,
 * pieces, lines and canvas are scratch buffers shared by these steps, so one label is built at a
 * time and the steps must keep their order. The frame counter moved by endFrame dates the entries,
 * and a periodic sweep drops the stale ones.
 */
#include "engine/render/TextCache.h"

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/RichText.h"

namespace engine {

namespace {

constexpr int kMaxPixelSize = 400;
constexpr int kMaxTextureSide = 4096;
// Serves both as the age limit and as the interval between sweeps, so an unused label goes 121 to
// 240 frames after its last use.
constexpr uint64_t kEvictAfterFrames = 120;
constexpr std::string_view kEllipsis = "\u2026";

// Scales are held in thousandths so that they compare as whole numbers: 1.25 and 1.2504 both
// become 1250 and share one image. A style field that changes the picture has to be here, in tie()
// and in KeyView, in the same order.
struct Key {
  std::string text;
  int fontSize;
  int scaleMilli;
  uint32_t rgb;
  bool bold;
  bool richText;
  int wrapWidth;
  int hAlign;
  int boxWidth;
  int boxHeight;
  int minScaleMilli;
  // The tuple views this key's own string, so it must not outlive the key.
  [[nodiscard]] auto tie() const {
    return std::tuple<std::string_view, int, int, uint32_t, bool, bool, int, int, int, int, int>(
        text, fontSize, scaleMilli, rgb, bold, richText, wrapWidth, hAlign, boxWidth, boxHeight, minScaleMilli);
  }
};
using KeyView = std::tuple<std::string_view, int, int, uint32_t, bool, bool, int, int, int, int, int>;

// Being transparent, it lets the map be searched with a KeyView, so a hit copies no string. The
// three overloads must order keys alike, or lookups would miss existing entries.
struct KeyLess {
  using is_transparent = void;
  bool operator()(const Key& a, const Key& b) const { return a.tie() < b.tie(); }
  bool operator()(const Key& a, const KeyView& b) const { return a.tie() < b; }
  bool operator()(const KeyView& a, const Key& b) const { return a < b.tie(); }
};

// An entry may hold texture 0, for a text that left nothing to draw; keeping it saves trying again
// on the next call.
struct Entry {
  TextImage image;
  uint64_t lastUsed = 0;
};

// A piece of a line in one font: a word, a run of spaces or a line break. Its text lies in
// the runs being laid out.
struct Piece {
  enum class Kind { Word, Space, Break } kind = Kind::Word;
  // A view into `runs`: once those are replaced or cut, the pieces must be made again before use.
  std::string_view text;
  Font* font = nullptr;
  uint32_t rgba = 0xffffffff;
  int width = 0;
  // Index into `lines`, or -1 for a space dropped at a wrap.
  int line = 0;
  int x = 0;
};

// The width leaves out trailing spaces, so they do not shift centred or right-aligned lines.
// `ascent` is the largest of the line's fonts and sets their common baseline; `top` counts from
// the top of the block.
struct Line {
  int width = 0;
  int ascent = 0;
  int height = 0;
  int top = 0;
};

std::string FreeTypeError(FT_Error error) {
  // FreeType returns null here when it was built without its error texts.
  const char* text = FT_Error_String(error);
  return text ? std::string(text) : fmt::format("FreeType error {}", error);
}

// Ideographs and kana may break anywhere, without spaces.
bool BreaksAlone(uint32_t cp) { return cp >= 0x2E80 && cp <= 0xFFEF; }

}  // namespace

struct TextCache::Impl {
  // An opened font file, shared by its sizes.
  struct Face {
    FT_Face face = nullptr;
    // Set before opening, so a file that fails is tried and logged once.
    bool tried = false;
  };
  // The last value is the count and sizes `faces`.
  enum FaceKind { kRegular, kBold, kFallback, kFaceKinds };

  // Held by reference: the backend must outlive the cache, whose destructor hands its textures
  // back.
  RenderBackend& backend;
  FontFiles files;
  FT_Library library = nullptr;
  Face faces[kFaceKinds];
  std::map<int, std::unique_ptr<Font>> fonts;  // key: size * 4 + bold * 2 + fallback
  std::map<Key, Entry, KeyLess> entries;
  std::vector<TextRun> runs;
  std::vector<TextRun> uncut;
  std::vector<Piece> pieces;
  std::vector<Line> lines;
  std::vector<uint8_t> canvas;
  uint64_t frame = 0;
  int builds = 0;

  Impl(RenderBackend& b, const FontFiles& f) : backend(b), files(f) {}

  ~Impl() {
    for (auto& [key, e] : entries) backend.destroyTexture(e.image.texture);
    fonts.clear();  // their sizes belong to the faces
    for (Face& f : faces) {
      if (f.face) FT_Done_Face(f.face);
    }
    if (library) FT_Done_FreeType(library);
  }

  FT_Face face(FaceKind which, const std::string& path) {
    Face& f = faces[which];
    if (!f.tried && !path.empty()) {
      f.tried = true;
      FT_Error error = FT_New_Face(library, path.c_str(), 0, &f.face);
      if (error != 0) {
        f.face = nullptr;
        Log::Error(fmt::format("Text: cannot open the font {}: {}", path, FreeTypeError(error)));
      }
    }
    return f.face;
  }

  // Finds or makes the font of one size and style. A null result is stored as well, so a font that
  // cannot be made is not attempted and logged again at each lookup.
  Font* font(int px, bool bold, bool fallback) {
    px = std::clamp(px, 1, kMaxPixelSize);
    // The two low bits hold the flags, so keys cannot collide: size 20 in bold from the main face
    // gives 82, its fallback 83.
    int key = px * 4 + (bold ? 2 : 0) + (fallback ? 1 : 0);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    const bool boldFile = bold && !fallback && !files.bold.empty();
    FT_Face f = fallback   ? face(kFallback, files.fallback)
                : boldFile ? face(kBold, files.bold)
                           : face(kRegular, files.regular);
    // A face without its own bold file is emboldened as it is rasterised.
    auto made = f ? std::make_unique<Font>(f, px, bold && !boldFile) : nullptr;
    if (made && !made->ok()) {
      Log::Error(fmt::format("Text: cannot size the font {} to {} pixels", f->family_name ? f->family_name : "?", px));
      made.reset();
    }
    return fonts.emplace(key, std::move(made)).first->second.get();
  }

  static int width(Font* f, std::string_view text) { return f && !text.empty() ? f->measure(text).width : 0; }

  // The pieces of one styled run: words, spaces and breaks, split where the font changes.
  void split(const TextRun& run, int px) {
    Font* primary = font(px, run.bold, false);
    Font* fallbackFont = files.fallback.empty() ? nullptr : font(px, run.bold, true);
    if (!primary) return;
    std::string_view s = run.text;
    size_t i = 0;
    while (i < s.size()) {
      size_t start = i;
      uint32_t cp = NextCodePoint(s, i);
      Piece p;
      p.rgba = run.rgba;
      if (cp == '\n') {
        p.kind = Piece::Kind::Break;
        p.font = primary;
        pieces.push_back(std::move(p));
        continue;
      }
      bool space = cp == ' ' || cp == '\t';
      Font* f = primary;
      // Spaces stay in the primary font. A character goes to the fallback when the primary lacks
      // it, but code points above 0xFFFF stay with the primary.
      if (!space && fallbackFont && cp <= 0xFFFF && !primary->provides(cp)) f = fallbackFont;
      size_t end = i;
      // An ideograph becomes a piece of its own, so that layout can wrap before it; "ab 中文" gives
      // four pieces: "ab", the space and the two characters.
      if (!BreaksAlone(cp)) {
        // Extend over the following code points of the same kind and font.
        while (end < s.size()) {
          // `next` looks ahead and `end` follows once the code point is accepted, so a rejected
          // one starts the next piece.
          size_t next = end;
          uint32_t c = NextCodePoint(s, next);
          bool cSpace = c == ' ' || c == '\t';
          if (c == '\n' || cSpace != space || BreaksAlone(c)) break;
          Font* cf = primary;
          if (!cSpace && fallbackFont && c <= 0xFFFF && !primary->provides(c)) cf = fallbackFont;
          if (cf != f) break;
          end = next;
        }
      }
      p.kind = space ? Piece::Kind::Space : Piece::Kind::Word;
      p.font = f;
      p.text = s.substr(start, end - start);
      p.width = width(f, p.text);
      pieces.push_back(std::move(p));
      i = end;
    }
  }

  // Fills lines greedily from left to right, then stacks them once their heights are known. With a
  // wrap width of 100, a word of 60, a space of 10 and a word of 40 would reach 110, so the second
  // word opens a new line and the first line's width is 60.
  void layout(const TextStyle& style, Font* baseFont) {
    lines.clear();
    lines.push_back({});
    int x = 0;
    int trimmed = 0;  // the line's width without its trailing spaces
    bool wrapped = false;
    bool hasWord = false;
    // Remembers whether the line began by wrapping: spaces after a wrap are dropped, while those
    // after a line break in the text stay as an indent.
    auto newLine = [&](bool byWrap) {
      lines.back().width = trimmed;
      lines.push_back({});
      x = trimmed = 0;
      wrapped = byWrap;
      hasWord = false;
    };
    for (Piece& p : pieces) {
      if (p.kind == Piece::Kind::Break) {
        newLine(false);
        continue;
      }
      if (p.kind == Piece::Kind::Space && wrapped && !hasWord) {
        p.width = 0;  // spaces that start a wrapped line are dropped
        p.line = -1;
        continue;
      }
      // `hasWord` keeps a word wider than the limit on the line it starts; it sticks out instead
      // of leaving an empty line before it.
      if (p.kind == Piece::Kind::Word && style.wrapWidth > 0 && hasWord && x + p.width > style.wrapWidth) {
        newLine(true);
      }
      p.line = static_cast<int>(lines.size()) - 1;
      p.x = x;
      x += p.width;
      if (p.kind == Piece::Kind::Word) {
        trimmed = x;
        hasWord = true;
      }
      Line& l = lines.back();
      // Ascent and height are raised separately, so a line mixing sizes has room for its tallest
      // font.
      l.ascent = std::max(l.ascent, p.font->ascent());
      l.height = std::max(l.height, p.font->lineSkip());
    }
    lines.back().width = trimmed;
    int top = 0;
    for (Line& l : lines) {
      if (l.height == 0) {  // an empty line keeps the label's own line height
        l.ascent = baseFont->ascent();
        l.height = baseFont->lineSkip();
      }
      l.top = top;
      top += l.height;
    }
  }

  // Lays the parsed runs out at `scale`: the block's width and height in pixels.
  std::pair<int, int> layoutRuns(const TextStyle& style, float scale) {
    // Sizes are rounded to whole pixels here, so a slight change of scale may give the same
    // layout.
    Font* baseFont = font(static_cast<int>(std::lround(static_cast<float>(style.fontSize) * scale)), style.bold, false);
    pieces.clear();
    for (const TextRun& run : runs) split(run, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
    layout(style, baseFont);
    int w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    // `lines` holds at least one line after layout, even for no pieces, so back() is valid.
    return {w, lines.back().top + lines.back().height};
  }

  // Shrinks the block towards the style's floor until it fits its box, then cuts it short with
  // an ellipsis; leaves the final layout in `pieces` and `lines`.
  std::pair<int, int> fit(const TextStyle& style, float& scale, bool& cut) {
    auto [w, h] = layoutRuns(style, scale);
    auto fits = [&](int width, int height) {
      return (style.boxWidth <= 0 || width <= style.boxWidth) && (style.boxHeight <= 0 || height <= style.boxHeight);
    };
    if (fits(w, h)) return {w, h};
    // The floor lies between 5% and 100% of the starting scale. At a minScale of 1 it equals the
    // start, so the text goes straight on to being cut.
    const float floor = scale * std::clamp(style.minScale, 0.05f, 1.0f);
    // Width and height follow the size closely: start from the proportional guess, then go
    // down a pixel at a time (glyph sizes are whole pixels).
    float ratio = 1;
    if (style.boxWidth > 0 && w > style.boxWidth) ratio = std::min(ratio, static_cast<float>(style.boxWidth) / w);
    if (style.boxHeight > 0 && h > style.boxHeight) ratio = std::min(ratio, static_cast<float>(style.boxHeight) / h);
    const float pixel = 1.0f / static_cast<float>(std::max(style.fontSize, 1));
    // For a 40-pixel label 300 wide in a box of 200 with a floor of 0.5, this tries 0.667, then
    // 0.642, and so on in steps of 1/40. max() lands exactly on the floor, which ends the loop.
    for (float next = std::max(floor, scale * ratio);; next = std::max(floor, next - pixel)) {
      scale = next;
      std::tie(w, h) = layoutRuns(style, scale);
      if (fits(w, h) || scale <= floor) break;
    }
    if (fits(w, h)) return {w, h};
    // Still too big at the floor: keep the longest start that fits with the ellipsis.
    uncut = runs;
    // Binary search over the number of code points kept; `lo` is the largest count known to fit,
    // or 0 if none was found.
    size_t lo = 0, hi = CodePointCount(uncut);
    while (lo < hi) {
      // Rounded up so that the search advances: with 3 and 4 left it tries 4, whereas 3 would
      // leave `lo` where it was for good.
      const size_t mid = (lo + hi + 1) / 2;
      // Each try starts from the full text, because CutRuns shortens the runs in place.
      runs = uncut;
      CutRuns(runs, mid, kEllipsis);
      std::tie(w, h) = layoutRuns(style, scale);
      if (fits(w, h)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    // The last try may have been one that did not fit, so the cut is made again at `lo` and the
    // pieces rebuilt to match.
    runs = uncut;
    CutRuns(runs, lo, kEllipsis);
    cut = true;
    return layoutRuns(style, scale);
  }

  // Returns an image with texture 0 when there is no font, no text or an empty block.
  TextImage build(std::string_view text, const TextStyle& style) {
    TextImage image;
    int basePx = static_cast<int>(std::lround(static_cast<float>(style.fontSize) * style.scale));
    Font* baseFont = font(basePx, style.bold, false);
    if (!baseFont || text.empty()) return image;
    TextRun base;
    // Colours in runs carry alpha in the low byte: 0xff8000 becomes 0xff8000ff.
    base.rgba = (style.rgb << 8) | 0xff;
    base.bold = style.bold;
    base.size = style.fontSize;
    ParseRichText(text, style.richText, base, runs);
    float scale = style.scale;
    auto [w, h] = fit(style, scale, image.cut);
    image.scale = scale;
    w = std::min(w, kMaxTextureSide);
    h = std::min(h, kMaxTextureSide);
    if (w <= 0 || h <= 0) return image;

    // The buffer is reused, so it is reset to transparent for each label.
    canvas.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (const Piece& p : pieces) {
      if (p.kind != Piece::Kind::Word || p.line < 0 || p.text.empty()) continue;
      const Line& l = lines[static_cast<size_t>(p.line)];
      // Lines are aligned within the block, not the caller's box: a line of 120 in a block of 200
      // starts at 40 when centred and at 80 when right-aligned.
      int lineX = style.hAlign == 1 ? (w - l.width) / 2 : style.hAlign == 2 ? w - l.width : 0;
      // Shifting by the difference of ascents puts mixed sizes on one baseline: a font with ascent
      // 20 on a line of 30 starts 10 pixels lower.
      p.font->draw(p.text, canvas.data(), w, h, lineX + p.x, l.top + l.ascent - p.font->ascent(), p.rgba >> 8,
                   static_cast<uint8_t>(p.rgba & 0xff));
    }
    image.texture = backend.createTexture(w, h, canvas.data());
    image.width = w;
    image.height = h;
    ++builds;
    return image;
  }
};

TextCache::TextCache(RenderBackend& backend, const FontFiles& files) : impl_(std::make_unique<Impl>(backend, files)) {
  if (files.regular.empty()) {
    Log::Error("Text: DejaVu Sans not found in /usr/share/fonts/truetype/dejavu (install fonts-dejavu-core); "
               "labels are not drawn");
    return;
  }
  if (FT_Error error = FT_Init_FreeType(&impl_->library); error != 0) {
    Log::Error(fmt::format("Text: cannot start FreeType: {}; labels are not drawn", FreeTypeError(error)));
    impl_->library = nullptr;
    // hasFont() looks at this path, so clearing it turns off drawing and measuring together.
    impl_->files.regular.clear();
    return;
  }
  if (files.fallback.empty()) {
    Log::Info("Text: no CJK font found (fonts-noto-cjk, fonts-wqy-microhei); Chinese glyphs draw as boxes");
  }
}

// Defined here because destroying the unique_ptr needs the complete Impl.
TextCache::~TextCache() = default;

bool TextCache::hasFont() const noexcept { return !impl_->files.regular.empty(); }

// The pointer leads into the map, whose nodes stay put when others are added or erased; it holds
// until endFrame drops this entry or the cache is destroyed.
const TextImage* TextCache::get(std::string_view text, const TextStyle& style) {
  if (!hasFont() || text.empty()) return nullptr;
  int scaleMilli = static_cast<int>(std::lround(style.scale * 1000.0f));
  int minScaleMilli = static_cast<int>(std::lround(style.minScale * 1000.0f));
  // The top byte of the colour is masked off, so it does not make a second image of the same
  // label.
  KeyView view{text,          style.fontSize, scaleMilli,     style.rgb & 0xffffff, style.bold,   style.richText,
               style.wrapWidth, style.hAlign, style.boxWidth, style.boxHeight,      minScaleMilli};
  auto it = impl_->entries.find(view);
  if (it == impl_->entries.end()) {
    Key key{std::string(text), style.fontSize, scaleMilli,     style.rgb & 0xffffff, style.bold,   style.richText,
            style.wrapWidth,   style.hAlign,   style.boxWidth, style.boxHeight,      minScaleMilli};
    it = impl_->entries.emplace(std::move(key), Entry{impl_->build(text, style), 0}).first;
  }
  // Stamped on hits as well as misses, which keeps a label in use out of the sweep.
  it->second.lastUsed = impl_->frame;
  return it->second.image.texture ? &it->second.image : nullptr;
}

// Uses the primary font alone, with no fallback, tags or wrapping.
int TextCache::measure(std::string_view text, int pixelSize, bool bold) {
  if (!hasFont()) return 0;
  return impl_->width(impl_->font(pixelSize, bold, false), text);
}

int TextCache::lineHeight(int pixelSize, bool bold) {
  Font* f = hasFont() ? impl_->font(pixelSize, bold, false) : nullptr;
  return f ? f->height() : 0;
}

void TextCache::endFrame() {
  ++impl_->frame;
  if (impl_->frame % kEvictAfterFrames != 0) return;
  for (auto it = impl_->entries.begin(); it != impl_->entries.end();) {
    // Entries without a texture age by the same rule.
    if (impl_->frame - it->second.lastUsed > kEvictAfterFrames) {
      impl_->backend.destroyTexture(it->second.image.texture);
      it = impl_->entries.erase(it);
    } else {
      ++it;
    }
  }
}

int TextCache::builds() const noexcept { return impl_->builds; }

size_t TextCache::size() const noexcept { return impl_->entries.size(); }

}  // namespace engine
