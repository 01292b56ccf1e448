#pragma once
#include <string>

namespace engine {

/// The font files text is drawn with: DejaVu Sans (fonts-dejavu-core) for Latin text, and a
/// CJK font for the glyphs DejaVu lacks, when one is installed.
struct FontFiles {
  std::string regular;
  std::string bold;      // empty: the regular face drawn bold
  std::string fallback;  // empty: missing glyphs show as boxes

  /// Looks in the system font folders Debian's font packages install into.
  static FontFiles Find();
};

}  // namespace engine
