#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A stretch of a label drawn in one style.
struct TextRun {
  std::string text;
  uint32_t rgba = 0xffffffff;  // 0xRRGGBBAA
  bool bold = false;
  int size = 0;  // in the label's units
  bool operator==(const TextRun&) const = default;
};

/// Splits a label into styled runs. With `tags`, <color=#rrggbb> or <color=#rrggbbaa>, <b> and
/// <size=N> (each closed by its </...>, nesting allowed) change the style; a tag that is not one
/// of these, or is malformed, stays in the text as written. Runs of the same style are merged.
void ParseRichText(std::string_view text, bool tags, const TextRun& base, std::vector<TextRun>& out);

/// Decodes the UTF-8 code point at s[i] and moves i past it; a malformed byte reads as itself.
[[nodiscard]] uint32_t NextCodePoint(std::string_view s, size_t& i);

/// Code points in the runs' text.
[[nodiscard]] size_t CodePointCount(const std::vector<TextRun>& runs);
/// Keeps the first `keep` code points of the runs, each in its own style, and ends them with
/// `ellipsis` in the style of the last one kept. Working on runs rather than on the tagged
/// text, a cut never leaves a tag open or a closing tag behind.
void CutRuns(std::vector<TextRun>& runs, size_t keep, std::string_view ellipsis);

}  // namespace engine
