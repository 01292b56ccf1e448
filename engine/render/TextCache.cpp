#include "engine/render/TextCache.h"

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FontFetch.h"
#include "engine/render/RichText.h"

namespace engine {

namespace {

constexpr int kMaxPixelSize = 400;
constexpr int kMaxTextureSide = 4096;
constexpr uint64_t kEvictAfterFrames = 120;
// A label's image stands in for the label at sizes up to this factor away from its own while
// the size moves (drawn scaled, a little soft): for at most kSettleFrames at one size, and
// kMaxStandInFrames in a row at any.
constexpr double kStandInRatio = 1.2;
constexpr uint64_t kSettleFrames = 6;
constexpr uint64_t kMaxStandInFrames = 60;
constexpr std::string_view kEllipsis = "\u2026";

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
  int maxLines;
  // What changes with a label's size comes last (the scale, then the wrapping width and the
  // box, which a world label's projection scales with it): the images of one label at its
  // different sizes sit side by side, in order of size.
  [[nodiscard]] auto tie() const {
    return std::tuple<std::string_view, int, uint32_t, bool, bool, int, int, int, int, int, int, int>(
        text, fontSize, rgb, bold, richText, hAlign, minScaleMilli, maxLines, scaleMilli, wrapWidth, boxWidth, boxHeight);
  }
};
using KeyView = std::tuple<std::string_view, int, uint32_t, bool, bool, int, int, int, int, int, int, int>;
constexpr size_t kScaleField = 8;

// The same label at another size: all but the sized fields agree, and it wraps and fits to a
// box or not as the other does.
bool SameLabel(const KeyView& a, const KeyView& b) {
  return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) && std::get<2>(a) == std::get<2>(b) &&
         std::get<3>(a) == std::get<3>(b) && std::get<4>(a) == std::get<4>(b) && std::get<5>(a) == std::get<5>(b) &&
         std::get<6>(a) == std::get<6>(b) && std::get<7>(a) == std::get<7>(b) &&
         (std::get<9>(a) == 0) == (std::get<9>(b) == 0) && (std::get<10>(a) == 0) == (std::get<10>(b) == 0) &&
         (std::get<11>(a) == 0) == (std::get<11>(b) == 0);
}

// Being transparent, it lets the map be searched with a KeyView, so a hit copies no string. The
// three overloads must order keys alike, or lookups would miss existing entries.
struct KeyLess {
  using is_transparent = void;
  bool operator()(const Key& a, const Key& b) const { return a.tie() < b.tie(); }
  bool operator()(const Key& a, const KeyView& b) const { return a.tie() < b; }
  bool operator()(const KeyView& a, const Key& b) const { return a < b.tie(); }
};

struct Entry {
  TextImage image;
  uint64_t lastUsed = 0;
  // While the image stands in for its label at another size: the size last asked for (scale,
  // wrapping width and box), and the frame since which it has been asked for.
  std::tuple<int, int, int, int> asked{0, 0, 0, 0};
  uint64_t askedSince = 0;
  // The frames it has stood in for other sizes without a break: since, and the last.
  uint64_t standingSince = 0;
  uint64_t lastStoodIn = 0;
};

// A piece of a line in one font and one direction: a word, a run of spaces or a line break.
// Its text lies in the runs being laid out.
struct Piece {
  enum class Kind { Word, Space, Break } kind = Kind::Word;
  std::string_view text;
  Font* font = nullptr;
  int face = 0;
  uint32_t rgba = 0xffffffff;
  int width = 0;
  int line = 0;
  int x = 0;
  uint8_t level = 0;  // bidi embedding level: odd is right to left
};

struct Line {
  int width = 0;
  int ascent = 0;
  int height = 0;
  int top = 0;
  uint8_t level = 0;  // its paragraph's level
};

std::string FreeTypeError(FT_Error error) {
  // FreeType returns null here when it was built without its error texts.
  const char* text = FT_Error_String(error);
  return text ? std::string(text) : fmt::format("FreeType error {}", error);
}

// Ideographs and kana may break anywhere, without spaces.
bool BreaksAlone(uint32_t cp) { return (cp >= 0x2E80 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF); }

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

// Code points drawn with the one before them: combining marks, joiners, variation selectors,
// skin tones and emoji tags. They take its font, and text is never cut between them and it.
bool JoinsPrevious(uint32_t cp) {
  if (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
      (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F)) {
    return true;
  }
  if (cp < 0x300) return false;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return false;
  }
}

// Emoji that a text face may also have in black and white: with U+FE0F after them, or in
// the pictograph planes, the colour face is asked first.
bool PrefersColour(uint32_t cp, uint32_t next) { return next == 0xFE0F || (cp >= 0x1F000 && cp <= 0x1FAFF); }

}  // namespace

struct TextCache::Impl {
  // An opened font file, shared by its sizes.
  struct Face {
    std::string path;
    FT_Face face = nullptr;
    // Set before opening, so a file that fails is tried and logged once.
    bool tried = false;
  };
  // A face the host fetches on first need.
  struct Fetch {
    FontFiles::Fetched file;
    enum class State { Idle, Pending, Failed, Arrived } state = State::Idle;
  };
  static constexpr int kRegular = 0, kBold = 1, kFirstFallback = 2, kMaxFaces = 16;

  RenderBackend& backend;
  FontFiles files;
  FontFetcher fetchFile;
  int standInsPending = 0;  // whole faces on their way to replace their stand-ins
  FT_Library library = nullptr;
  std::vector<Face> faces;  // regular, bold, then the fallbacks in the order they are asked
  std::vector<Fetch> fetches;
  // Reached by the fetch's callback, which may come after the cache is gone.
  std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);
  std::map<int, std::unique_ptr<Font>> fonts;  // key: (size * 2 + bold) * kMaxFaces + face
  std::map<Key, Entry, KeyLess> entries;
  std::vector<TextRun> runs;
  std::vector<TextRun> uncut;
  std::vector<Piece> pieces;
  std::vector<Line> lines;
  std::vector<uint8_t> canvas;
  // Bidi: the code points of one paragraph, their classes and levels; the levels of all.
  std::vector<FriBidiChar> paragraph;
  std::vector<FriBidiCharType> bidiTypes;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> paragraphLevels;
  std::vector<uint8_t> levels;
  std::vector<uint8_t> lineLevels;  // each paragraph's level, in order
  std::vector<size_t> order;        // a line's pieces in visual order
  std::vector<size_t> cuts;         // where text may be cut short
  uint64_t frame = 0;
  int builds = 0;
  bool fontArrived = false;

  Impl(RenderBackend& b, const FontFiles& f, FontFetcher fetch) : backend(b), files(f), fetchFile(std::move(fetch)) {
    faces.push_back({files.regularStandIn.empty() ? files.regular : files.regularStandIn});
    faces.push_back({files.boldStandIn.empty() ? files.bold : files.boldStandIn});
    for (const std::string& path : files.fallbacks) {
      if (faces.size() < kMaxFaces) faces.push_back({path});
    }
    for (const FontFiles::Fetched& fetched : files.fetched) fetches.push_back({fetched});
  }

  ~Impl() {
    for (auto& [key, e] : entries) backend.destroyTexture(e.image.texture);
    fonts.clear();  // their sizes belong to the faces
    for (Face& f : faces) {
      if (f.face) FT_Done_Face(f.face);
    }
    if (library) FT_Done_FreeType(library);
  }

  FT_Face face(int which) {
    Face& f = faces[static_cast<size_t>(which)];
    if (!f.tried && !f.path.empty() && library) {
      f.tried = true;
      FT_Error error = FT_New_Face(library, f.path.c_str(), 0, &f.face);
      if (error != 0) {
        f.face = nullptr;
        Log::Error(fmt::format("Text: cannot open the font {}: {}", f.path, FreeTypeError(error)));
      }
    }
    return f.face;
  }

  // The font of a face at a size; the bold face where bold is asked for and there is one,
  // else the face emboldened as it is rasterised (colour bitmaps are never).
  Font* font(int px, bool bold, int which) {
    px = std::clamp(px, 1, kMaxPixelSize);
    if (which == kBold) which = kRegular;
    const int key = (px * 2 + (bold ? 1 : 0)) * kMaxFaces + which;
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    const bool boldFile = bold && which == kRegular && !files.bold.empty();
    FT_Face f = face(boldFile ? kBold : which);
    auto made = f ? std::make_unique<Font>(f, px, bold && !boldFile && FT_IS_SCALABLE(f)) : nullptr;
    if (made && !made->ok()) {
      Log::Error(fmt::format("Text: cannot size the font {} to {} pixels", f->family_name ? f->family_name : "?", px));
      made.reset();
    }
    return fonts.emplace(key, std::move(made)).first->second.get();
  }

  static int width(Font* f, std::string_view text, bool rtl) {
    return f && !text.empty() ? f->measure(text, rtl).width : 0;
  }

  // Asks for the whole faces behind the stand-ins. Each replaces its stand-in as it arrives,
  // between frames, and every label is drawn again; one that does not come leaves the stand-in.
  void fetchWholeFaces() {
    for (int which : {kRegular, kBold}) {
      const std::string& standIn = which == kRegular ? files.regularStandIn : files.boldStandIn;
      const std::string& whole = which == kRegular ? files.regular : files.bold;
      if (standIn.empty() || whole.empty()) continue;
      ++standInsPending;
      std::weak_ptr<Impl*> weak = self;
      const bool started = fetchFile(whole, [weak, which](bool arrived) {
        auto alive = weak.lock();
        if (!alive) return;
        Impl& impl = **alive;
        --impl.standInsPending;
        if (arrived) impl.replaceStandIn(which);
      });
      if (!started) --standInsPending;
    }
  }

  void replaceStandIn(int which) {
    fonts.clear();  // sizes of every face: they are made again on first use
    Face& f = faces[static_cast<size_t>(which)];
    if (f.face) FT_Done_Face(f.face);
    f = Face{which == kRegular ? files.regular : files.bold};
    fontArrived = true;
  }

  // A fetched face whose ranges hold the code point is asked for once; when it arrives every
  // label is drawn again, so that the boxes drawn meanwhile go. Not while the whole faces are
  // on their way: the code point may well be theirs.
  void fetchFor(uint32_t cp) {
    if (standInsPending > 0) return;
    for (Fetch& fetch : fetches) {
      if (fetch.state != Fetch::State::Idle) continue;
      bool covers = false;
      for (const auto& [first, last] : fetch.file.ranges) covers = covers || (cp >= first && cp <= last);
      if (!covers) continue;
      fetch.state = Fetch::State::Pending;
      std::weak_ptr<Impl*> weak = self;
      const size_t slot = static_cast<size_t>(&fetch - fetches.data());
      const bool started = fetchFile(fetch.file.path, [weak, slot](bool arrived) {
        auto alive = weak.lock();
        if (!alive) return;
        Impl& impl = **alive;
        Fetch& done = impl.fetches[slot];
        done.state = arrived ? Fetch::State::Arrived : Fetch::State::Failed;
        if (arrived && impl.faces.size() < kMaxFaces) {
          impl.faces.push_back({done.file.path});
          impl.fontArrived = true;
        }
      });
      if (!started) fetch.state = Fetch::State::Failed;
    }
  }

  // The face that draws a code point: the label's own if it has the glyph, else the first
  // fallback that has it (colour first for emoji), else the label's own (a box).
  int faceFor(uint32_t cp, uint32_t next, int px, bool bold) {
    const int count = static_cast<int>(faces.size());
    if (PrefersColour(cp, next)) {
      for (int k = kFirstFallback; k < count; ++k) {
        Font* f = font(px, bold, k);
        if (f && f->colour() && f->provides(cp)) return k;
      }
    }
    Font* primary = font(px, bold, kRegular);
    if (primary && primary->provides(cp)) return kRegular;
    for (int k = kFirstFallback; k < count; ++k) {
      Font* f = font(px, bold, k);
      if (f && f->provides(cp)) return k;
    }
    if (!fetches.empty()) fetchFor(cp);
    return kRegular;
  }

  // Bidi levels of every code point of the runs into `levels`, paragraph by paragraph (a line
  // break ends one), and each paragraph's own level into `lineLevels`. FriBidi finds a
  // paragraph's direction from its first strong letter: an Arabic name reads right to left, a
  // ranking row that starts with its place and points left to right.
  void computeLevels() {
    levels.clear();
    lineLevels.clear();
    paragraph.clear();
    auto flush = [&] {
      const auto n = static_cast<FriBidiStrIndex>(paragraph.size());
      FriBidiParType direction = FRIBIDI_PAR_ON;
      uint8_t base = 0;
      if (n > 0) {
        bidiTypes.resize(paragraph.size());
        brackets.resize(paragraph.size());
        paragraphLevels.resize(paragraph.size());
        fribidi_get_bidi_types(paragraph.data(), n, bidiTypes.data());
        fribidi_get_bracket_types(paragraph.data(), n, bidiTypes.data(), brackets.data());
        if (fribidi_get_par_embedding_levels_ex(bidiTypes.data(), brackets.data(), n, &direction,
                                                paragraphLevels.data()) == 0) {
          std::fill(paragraphLevels.begin(), paragraphLevels.end(), FriBidiLevel{0});  // left to right, as written
          direction = FRIBIDI_PAR_LTR;
        }
        base = FRIBIDI_IS_RTL(direction) ? 1 : 0;
        for (FriBidiLevel l : paragraphLevels) levels.push_back(static_cast<uint8_t>(l));
      }
      lineLevels.push_back(base);
      paragraph.clear();
    };
    for (const TextRun& run : runs) {
      for (size_t i = 0; i < run.text.size();) {
        const uint32_t cp = NextCodePoint(run.text, i);
        if (cp == '\n') {
          flush();
          levels.push_back(lineLevels.back());
        } else {
          paragraph.push_back(cp);
        }
      }
    }
    flush();
  }

  // The pieces of one styled run: words, spaces and breaks, split where the font or the
  // direction changes. `index` counts the code points of the runs before it.
  void split(const TextRun& run, int px, size_t& index) {
    Font* primary = font(px, run.bold, kRegular);
    if (!primary) return;
    std::string_view s = run.text;
    size_t i = 0;
    auto levelAt = [&](size_t k) { return k < levels.size() ? levels[k] : uint8_t{0}; };
    auto peek = [&](size_t at) {
      size_t next = at;
      return at < s.size() ? NextCodePoint(s, next) : 0u;
    };
    while (i < s.size()) {
      size_t start = i;
      uint32_t cp = NextCodePoint(s, i);
      Piece p;
      p.rgba = run.rgba;
      p.level = levelAt(index++);
      if (cp == '\n') {
        p.kind = Piece::Kind::Break;
        p.font = primary;
        pieces.push_back(p);
        continue;
      }
      const bool space = IsSpace(cp);
      int which = space ? kRegular : faceFor(cp, peek(i), px, run.bold);
      size_t end = i;
      uint32_t prev = cp;
      // Extend over the following code points of the same kind, font and level; marks and
      // joiners stay with what they join.
      while (end < s.size()) {
        size_t next = end;
        uint32_t c = NextCodePoint(s, next);
        const bool joins = !space && (JoinsPrevious(c) || prev == 0x200D);
        if (!joins) {
          if (c == '\n' || IsSpace(c) != space || BreaksAlone(c) || BreaksAlone(prev)) break;
          if (levelAt(index) != p.level) break;
          if (!space && faceFor(c, peek(next), px, run.bold) != which) break;
        }
        end = next;
        prev = c;
        ++index;
      }
      p.kind = space ? Piece::Kind::Space : Piece::Kind::Word;
      p.face = which;
      p.font = font(px, run.bold, which);
      if (!p.font) {
        p.face = kRegular;
        p.font = primary;
      }
      p.text = s.substr(start, end - start);
      p.width = width(p.font, p.text, (p.level & 1) != 0);
      pieces.push_back(p);
      i = end;
    }
  }

  // Places a line's pieces left to right as they are seen: runs of higher levels reversed,
  // highest first; trailing spaces take no room.
  void placeLine(size_t first, size_t last, const Line& line) {
    order.clear();
    size_t end = last;
    while (end > first && pieces[end - 1].kind != Piece::Kind::Word) --end;
    uint8_t highest = line.level, lowestOdd = 255;
    for (size_t k = first; k < end; ++k) {
      if (pieces[k].line < 0 || pieces[k].kind == Piece::Kind::Break) continue;
      order.push_back(k);
      highest = std::max(highest, pieces[k].level);
      if (pieces[k].level & 1) lowestOdd = std::min(lowestOdd, pieces[k].level);
    }
    if (line.level & 1) lowestOdd = std::min(lowestOdd, line.level);
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
      for (size_t a = 0; a < order.size();) {
        if (pieces[order[a]].level < level) {
          ++a;
          continue;
        }
        size_t b = a;
        while (b < order.size() && pieces[order[b]].level >= level) ++b;
        std::reverse(order.begin() + static_cast<ptrdiff_t>(a), order.begin() + static_cast<ptrdiff_t>(b));
        a = b;
      }
    }
    int x = 0;
    for (size_t k : order) {
      pieces[k].x = x;
      x += pieces[k].width;
    }
  }

  void layout(const TextStyle& style, Font* baseFont) {
    lines.clear();
    lines.push_back({});
    size_t paragraphIndex = 0;
    lines.back().level = lineLevels.empty() ? 0 : lineLevels[0];
    int x = 0;
    int trimmed = 0;  // the line's width without its trailing spaces
    bool wrapped = false;
    bool hasWord = false;
    auto newLine = [&](bool byWrap) {
      lines.back().width = trimmed;
      if (!byWrap) ++paragraphIndex;
      lines.push_back({});
      lines.back().level = paragraphIndex < lineLevels.size() ? lineLevels[paragraphIndex] : 0;
      x = trimmed = 0;
      wrapped = byWrap;
      hasWord = false;
    };
    for (Piece& p : pieces) {
      if (p.kind == Piece::Kind::Break) {
        p.line = static_cast<int>(lines.size()) - 1;
        newLine(false);
        continue;
      }
      if (p.kind == Piece::Kind::Space && wrapped && !hasWord) {
        p.width = 0;  // spaces that start a wrapped line are dropped
        p.line = -1;
        continue;
      }
      if (p.kind == Piece::Kind::Word && style.wrapWidth > 0 && hasWord && x + p.width > style.wrapWidth) {
        newLine(true);
      }
      p.line = static_cast<int>(lines.size()) - 1;
      x += p.width;
      if (p.kind == Piece::Kind::Word) {
        trimmed = x;
        hasWord = true;
      }
      Line& l = lines.back();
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
    // Each line in the order it is seen.
    size_t first = 0;
    for (size_t line = 0; line < lines.size(); ++line) {
      size_t last = first;
      while (last < pieces.size() && (pieces[last].line < 0 || pieces[last].line == static_cast<int>(line))) ++last;
      placeLine(first, last, lines[line]);
      first = last;
    }
  }

  // Lays the parsed runs out at `scale`: the block's width and height in pixels.
  std::pair<int, int> layoutRuns(const TextStyle& style, float scale) {
    Font* baseFont = font(static_cast<int>(std::lround(static_cast<float>(style.fontSize) * scale)), style.bold, kRegular);
    pieces.clear();
    computeLevels();
    size_t index = 0;
    for (const TextRun& run : runs) split(run, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)), index);
    layout(style, baseFont);
    int w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    return {w, lines.back().top + lines.back().height};
  }

  // The code point counts text may be cut to: never between a letter and its marks, inside
  // an emoji sequence, or before its ellipsis would be all there is.
  void findCuts() {
    cuts.clear();
    size_t index = 0;
    uint32_t prev = 0;
    for (const TextRun& run : uncut) {
      for (size_t i = 0; i < run.text.size();) {
        const uint32_t cp = NextCodePoint(run.text, i);
        if (index == 0 || (!JoinsPrevious(cp) && prev != 0x200D)) cuts.push_back(index);
        prev = cp;
        ++index;
      }
    }
  }

  // Shrinks the block towards the style's floor until it fits its box, then cuts it short with
  // an ellipsis; leaves the final layout in `pieces` and `lines`.
  std::pair<int, int> fit(const TextStyle& style, float& scale, bool& cut) {
    auto [w, h] = layoutRuns(style, scale);
    // A label allowed more lines than its box holds wraps onto them before it shrinks.
    auto fits = [&](int width, int height) {
      int boxHeight = style.boxHeight;
      if (boxHeight > 0 && style.maxLines > 0 && static_cast<int>(lines.size()) <= style.maxLines) {
        boxHeight = std::max(boxHeight, height);
      }
      return (style.boxWidth <= 0 || width <= style.boxWidth) && (boxHeight <= 0 || height <= boxHeight);
    };
    if (fits(w, h)) return {w, h};
    const float floor = scale * std::clamp(style.minScale, 0.05f, 1.0f);
    // Width and height follow the size closely: start from the proportional guess, then go
    // down a pixel at a time (glyph sizes are whole pixels).
    float ratio = 1;
    if (style.boxWidth > 0 && w > style.boxWidth) ratio = std::min(ratio, static_cast<float>(style.boxWidth) / w);
    if (style.maxLines > 0 && static_cast<int>(lines.size()) > style.maxLines) {
      // Smaller text also fits more on each line: the lines shrink with the square of the size.
      ratio = std::min(ratio, std::sqrt(static_cast<float>(style.maxLines) / static_cast<float>(lines.size())));
    } else if (style.maxLines == 0 && style.boxHeight > 0 && h > style.boxHeight) {
      ratio = std::min(ratio, static_cast<float>(style.boxHeight) / h);
    }
    const float pixel = 1.0f / static_cast<float>(std::max(style.fontSize, 1));
    for (float next = std::max(floor, scale * ratio);; next = std::max(floor, next - pixel)) {
      scale = next;
      std::tie(w, h) = layoutRuns(style, scale);
      if (fits(w, h) || scale <= floor) break;
    }
    if (fits(w, h)) return {w, h};
    // Still too big at the floor: keep the longest start that fits with the ellipsis, cut
    // between whole clusters.
    uncut = runs;
    findCuts();
    size_t lo = 0, hi = cuts.empty() ? 0 : cuts.size() - 1;
    while (lo < hi) {
      const size_t mid = (lo + hi + 1) / 2;
      runs = uncut;
      CutRuns(runs, cuts[mid], kEllipsis);
      std::tie(w, h) = layoutRuns(style, scale);
      if (fits(w, h)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    runs = uncut;
    CutRuns(runs, cuts.empty() ? 0 : cuts[lo], kEllipsis);
    cut = true;
    return layoutRuns(style, scale);
  }

  TextImage build(std::string_view text, const TextStyle& style) {
    TextImage image;
    int basePx = static_cast<int>(std::lround(static_cast<float>(style.fontSize) * style.scale));
    Font* baseFont = font(basePx, style.bold, kRegular);
    if (!baseFont || text.empty()) return image;
    TextRun base;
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

    canvas.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (const Piece& p : pieces) {
      if (p.kind != Piece::Kind::Word || p.line < 0 || p.text.empty()) continue;
      const Line& l = lines[static_cast<size_t>(p.line)];
      int lineX = style.hAlign == 1 ? (w - l.width) / 2 : style.hAlign == 2 ? w - l.width : 0;
      p.font->draw(p.text, (p.level & 1) != 0, canvas.data(), w, h, lineX + p.x, l.top + l.ascent - p.font->ascent(),
                   p.rgba >> 8, static_cast<uint8_t>(p.rgba & 0xff));
    }
    image.texture = backend.createTexture(w, h, canvas.data());
    image.width = w;
    image.height = h;
    ++builds;
    return image;
  }

  // The image of the same label at the nearest size that may stand in for the size `view`
  // asks for (`after` is the first entry past it), or entries.end(). A label whose size keeps
  // changing (a world label as the camera drifts, a label a tween scales) is drawn from an
  // image it already has, scaled, instead of being laid out and rasterised again each frame;
  // once it has asked for one size for kSettleFrames, or strays too far from the image's
  // size, it gets an image of its own.
  std::map<Key, Entry, KeyLess>::iterator standIn(const KeyView& view, std::map<Key, Entry, KeyLess>::iterator after) {
    const int wanted = std::get<kScaleField>(view);
    auto best = entries.end();
    double bestDistance = 0;
    const auto consider = [&](std::map<Key, Entry, KeyLess>::iterator e) {
      const KeyView& has = e->first.tie();
      if (!e->second.image.texture || !SameLabel(has, view) || std::get<kScaleField>(has) <= 0 || wanted <= 0) return;
      const double ratio = static_cast<double>(wanted) / static_cast<double>(std::get<kScaleField>(has));
      const double distance = std::fabs(std::log(ratio));
      if (distance > std::log(kStandInRatio)) return;
      // The wrapping width and the box must have grown with the size (a world label's do), or
      // the text would wrap and fit otherwise than the image has it: a label shown in two
      // boxes is two labels.
      const auto scaled = [ratio](int had, int wants) {
        return std::fabs(static_cast<double>(had) * ratio - static_cast<double>(wants)) <= std::max(2.0, 0.03 * wants);
      };
      if (!scaled(std::get<9>(has), std::get<9>(view)) || !scaled(std::get<10>(has), std::get<10>(view)) ||
          !scaled(std::get<11>(has), std::get<11>(view))) {
        return;
      }
      if (best == entries.end() || distance < bestDistance) {
        best = e;
        bestDistance = distance;
      }
    };
    if (after != entries.end()) consider(after);
    if (after != entries.begin()) consider(std::prev(after));
    if (best == entries.end()) return best;
    Entry& e = best->second;
    if (e.lastStoodIn + 1 < frame) e.standingSince = frame;
    const std::tuple<int, int, int, int> asked{wanted, std::get<9>(view), std::get<10>(view), std::get<11>(view)};
    if (e.asked != asked) {
      e.asked = asked;
      e.askedSince = frame;
    }
    // Only while the size moves, and not for long: a label that holds one size, or that one
    // image has stood in for over kMaxStandInFrames, is drawn sharp.
    if (frame - e.askedSince >= kSettleFrames || frame - e.standingSince >= kMaxStandInFrames) return entries.end();
    e.lastStoodIn = frame;
    return best;
  }

  // Plain text on one line at a size, laid out as a label would be.
  void layoutPlain(std::string_view text, int pixelSize, bool bold) {
    TextRun run;
    run.text.assign(text);
    run.bold = bold;
    run.size = pixelSize;
    runs.clear();
    runs.push_back(std::move(run));
    TextStyle style;
    style.fontSize = pixelSize;
    style.bold = bold;
    layoutRuns(style, 1);
  }
};

TextCache::TextCache(RenderBackend& backend, const FontFiles& files, FontFetcher fetch)
    : impl_(std::make_unique<Impl>(backend, files, std::move(fetch))) {
  if (files.regular.empty()) {
    Log::Error("Text: DejaVu Sans not found in /usr/share/fonts/truetype/dejavu (install fonts-dejavu-core); "
               "labels are not drawn");
    return;
  }
  if (FT_Error error = FT_Init_FreeType(&impl_->library); error != 0) {
    Log::Error(fmt::format("Text: cannot start FreeType: {}; labels are not drawn", FreeTypeError(error)));
    impl_->library = nullptr;
    impl_->files.regular.clear();
    return;
  }
  if (files.fallbacks.empty() && files.fetched.empty()) {
    Log::Info("Text: no fallback fonts found (fonts-lohit-deva, fonts-wqy-microhei, fonts-noto-color-emoji); "
              "Devanagari, Chinese and emoji draw as boxes");
  }
  impl_->fetchWholeFaces();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
TextCache::~TextCache() = default;

bool TextCache::hasFont() const noexcept { return !impl_->files.regular.empty(); }

const TextImage* TextCache::get(std::string_view text, const TextStyle& style, float* drawScale) {
  if (drawScale) *drawScale = 1;
  if (!hasFont() || text.empty()) return nullptr;
  int scaleMilli = static_cast<int>(std::lround(style.scale * 1000.0f));
  int minScaleMilli = static_cast<int>(std::lround(style.minScale * 1000.0f));
  KeyView view{text,          style.fontSize,  style.rgb & 0xffffff, style.bold,     style.richText, style.hAlign,
               minScaleMilli, style.maxLines,  scaleMilli,           style.wrapWidth, style.boxWidth, style.boxHeight};
  auto it = impl_->entries.lower_bound(view);
  if (it != impl_->entries.end() && it->first.tie() == view) {
    it->second.lastUsed = impl_->frame;
    return it->second.image.texture ? &it->second.image : nullptr;
  }
  if (drawScale) {
    if (const auto near = impl_->standIn(view, it); near != impl_->entries.end()) {
      near->second.lastUsed = impl_->frame;
      *drawScale = static_cast<float>(scaleMilli) / static_cast<float>(std::get<kScaleField>(near->first.tie()));
      return &near->second.image;
    }
  }
  {
    Key key{std::string(text), style.fontSize, scaleMilli,     style.rgb & 0xffffff, style.bold,   style.richText,
            style.wrapWidth,   style.hAlign,   style.boxWidth, style.boxHeight,      minScaleMilli, style.maxLines};
    it = impl_->entries.emplace(std::move(key), Entry{impl_->build(text, style), 0}).first;
  }
  it->second.lastUsed = impl_->frame;
  return it->second.image.texture ? &it->second.image : nullptr;
}

int TextCache::measure(std::string_view text, int pixelSize, bool bold) {
  if (!hasFont() || text.empty()) return 0;
  impl_->layoutPlain(text, pixelSize, bold);
  int total = 0;  // trailing spaces too: a caret goes after them
  for (const Piece& p : impl_->pieces) total += p.width;
  return total;
}

int TextCache::lineHeight(int pixelSize, bool bold) {
  Font* f = hasFont() ? impl_->font(pixelSize, bold, Impl::kRegular) : nullptr;
  return f ? f->height() : 0;
}

std::vector<TextCache::SeenGlyph> TextCache::seen(std::string_view text, int pixelSize) {
  std::vector<SeenGlyph> out;
  if (!hasFont() || text.empty()) return out;
  impl_->layoutPlain(text, pixelSize, false);
  const std::string& laid = impl_->runs.front().text;
  for (const Piece& p : impl_->pieces) {
    if (p.kind != Piece::Kind::Word || p.line < 0) continue;
    const Font::Extent e = p.font->measure(p.text, (p.level & 1) != 0);
    const size_t offset = static_cast<size_t>(p.text.data() - laid.data());
    for (const Font::ShapedGlyph& g : p.font->shaped()) {
      out.push_back({p.face, g.index, p.x + e.xStart + g.x, g.width, g.advance, offset + g.cluster, g.colour});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const SeenGlyph& a, const SeenGlyph& b) { return a.x < b.x; });
  return out;
}

uint32_t TextCache::glyphIndex(int face, uint32_t codePoint) {
  Font* f = hasFont() && face >= 0 && face < static_cast<int>(impl_->faces.size()) ? impl_->font(36, false, face) : nullptr;
  return f ? f->glyphIndex(codePoint) : 0;
}

void TextCache::endFrame() {
  ++impl_->frame;
  if (impl_->fontArrived) {
    // A fetched face came: labels drawn with boxes meanwhile are made again as they are drawn.
    impl_->fontArrived = false;
    for (auto& [key, e] : impl_->entries) impl_->backend.destroyTexture(e.image.texture);
    impl_->entries.clear();
  }
  if (impl_->frame % kEvictAfterFrames != 0) return;
  for (auto it = impl_->entries.begin(); it != impl_->entries.end();) {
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
