#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// The font files text is drawn with: DejaVu Sans (fonts-dejavu-core) for Latin, Greek,
/// Cyrillic, Arabic and Hebrew, then fallback faces, in order, for the code points it lacks:
/// Devanagari, CJK and colour emoji, those that are installed.
struct FontFiles {
  /// A face fetched the first time a code point in its ranges needs it: the browser page does
  /// not pack the big CJK and emoji faces into its first download.
  struct Fetched {
    std::string path;  // where the face will be once fetched
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first and last code point, inclusive
  };

  std::string regular;
  std::string bold;                    // empty: the regular face drawn bold
  /// Faces drawn in place of `regular` and `bold` until the host has fetched those (empty:
  /// they are at hand). The browser page packs only the Latin letters of its faces, all its
  /// screens draw, and fetches the whole faces as soon as it runs; until they arrive, a glyph
  /// the stand-in lacks is drawn as a box and fetches no fallback.
  std::string regularStandIn;
  std::string boldStandIn;
  std::vector<std::string> fallbacks;  // empty: glyphs DejaVu lacks show as boxes
  std::vector<Fetched> fetched;

  /// Looks in the system font folders Debian's font packages install into.
  static FontFiles Find();
};

}  // namespace engine
