/*
 * Turns tagged label text into runs of one style each, and counts or cuts those runs by code
 * point. ParseRichText walks from one '<' to the next, keeps the current colour, size and bold
 * depth, and hands each stretch to Append, which joins it to the previous run when the style
 * matches. CutRuns works on the finished runs, where no tags are left to break.
 */
#include "engine/render/RichText.h"

#include <charconv>

namespace engine {

namespace {

bool ParseHex(std::string_view s, uint32_t& out) {
  if (s.size() != 6 && s.size() != 8) return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  // Six digits get an opaque alpha: ff8000 becomes 0xff8000ff.
  out = s.size() == 6 ? (v << 8) | 0xff : v;
  return true;
}

void Append(std::vector<TextRun>& out, std::string_view text, const TextRun& style) {
  if (text.empty()) return;
  if (!out.empty()) {
    TextRun& last = out.back();
    if (last.rgba == style.rgba && last.bold == style.bold && last.size == style.size) {
      last.text.append(text);
      return;
    }
  }
  TextRun run = style;
  run.text.assign(text);
  out.push_back(std::move(run));
}

}  // namespace

// Needs i < s.size(). The lead byte tells how many bytes follow, and the mask keeps its payload
// bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut short by the end of the
// text yields the bits read so far.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
  ++i;
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
  return cp;
}

void ParseRichText(std::string_view text, bool tags, const TextRun& base, std::vector<TextRun>& out) {
  out.clear();
  if (!tags) {
    Append(out, text, base);
    return;
  }
  // One stack per tag kind, so "<b><color=..></b></color>" closes what each tag opened.
  std::vector<uint32_t> colors{base.rgba};
  // The base style stays at the bottom of each stack, so back() is valid throughout; a closing tag
  // with nothing to close fails its size test and is kept as text.
  std::vector<int> sizes{base.size};
  int boldDepth = 0;
  auto style = [&] {
    TextRun s;
    s.rgba = colors.back();
    s.size = sizes.back();
    s.bold = base.bold || boldDepth > 0;
    return s;
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      Append(out, text.substr(i), style());
      break;
    }
    Append(out, text.substr(i, open - i), style());
    size_t close = text.find('>', open);
    if (close == std::string_view::npos) {
      Append(out, text.substr(open), style());
      break;
    }
    std::string_view tag = text.substr(open + 1, close - open - 1);
    bool known = true;
    uint32_t rgba = 0;
    // from_chars leaves this at 0 when there are no digits or the number overflows, so the size >
    // 0 test below turns both into literal text.
    int size = 0;
    if (tag == "b") {
      ++boldDepth;
    } else if (tag == "/b" && boldDepth > 0) {
      --boldDepth;
    } else if (tag.starts_with("color=#") && ParseHex(tag.substr(7), rgba)) {
      colors.push_back(rgba);
    } else if (tag == "/color" && colors.size() > 1) {
      colors.pop_back();
    } else if (tag.starts_with("size=") &&
               std::from_chars(tag.data() + 5, tag.data() + tag.size(), size).ptr == tag.data() + tag.size() &&
               size > 0) {
      sizes.push_back(size);
    } else if (tag == "/size" && sizes.size() > 1) {
      sizes.pop_back();
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
    } else {
      Append(out, text.substr(open, 1), style());  // a literal '<'; the rest is read as text
      // Steps past the '<' alone, so a real tag behind it is still found: in "a<x<b>" the tag
      // reads as "x<b", which is unknown, and the next round finds <b>.
      i = open + 1;
    }
  }
}

namespace {

// Whether a byte starts a code point (is not a UTF-8 continuation byte).
bool StartsCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

size_t CodePointCount(const std::vector<TextRun>& runs) {
  size_t n = 0;
  for (const TextRun& r : runs) {
    for (char c : r.text) n += StartsCodePoint(c) ? 1 : 0;
  }
  return n;
}

void CutRuns(std::vector<TextRun>& runs, size_t keep, std::string_view ellipsis) {
  size_t run = 0;
  for (; run < runs.size(); ++run) {
    std::string& text = runs[run].text;
    size_t byte = 0;
    for (; byte < text.size(); ++byte) {
      // Continuation bytes are passed over without counting, so the cut falls between code points.
      // Keeping 1 of C3 A9 61 uses up keep at byte 0, skips byte 1 and stops at byte 2.
      if (!StartsCodePoint(text[byte])) continue;
      if (keep == 0) break;
      --keep;
    }
    if (byte < text.size()) {
      text.resize(byte);
      break;
    }
  }
  // When keep runs out exactly at the end of a run, the next one is cut to nothing here and then
  // dropped by the loop below.
  if (run < runs.size()) runs.resize(run + 1);
  // Trailing spaces before the ellipsis read as a gap.
  while (!runs.empty()) {
    std::string& text = runs.back().text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The last remaining run stays even when empty, to give the ellipsis a style.
    if (!text.empty() || runs.size() == 1) break;
    runs.pop_back();
  }
  if (runs.empty()) return;
  // Appended even when nothing was cut.
  runs.back().text.append(ellipsis);
}

}  // namespace engine
