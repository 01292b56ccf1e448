/*
 * Checks how marked-up text is split into runs of one style each, and how a list of runs is
 * shortened to a number of characters with an ellipsis at the end. The first suite feeds a table
 * of texts to the parser and compares whole run lists; the second parses first and then cuts the
 * result in place. Tags that are unknown, malformed or unmatched are expected to stay in the text
 * as written.
 */
#include "engine/render/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ParseRichText;
using engine::TextRun;

struct RichCase {
  const char* name;
  const char* text;
  bool tags;
  std::vector<TextRun> runs;
};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, SplitsIntoStyledRuns) {
  const RichCase& c = GetParam();
  // Text outside tags takes this style. Colours are packed as RRGGBBAA, so #ff0000 becomes
  // 0xff0000ff, with full alpha filled in.
  TextRun base{"", 0xffffffff, false, 36};
  std::vector<TextRun> out{{"left over", 0, true, 1}};  // the output is replaced, not appended to
  ParseRichText(c.text, c.tags, base, out);
  EXPECT_EQ(out, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextTest,
    ::testing::Values(
        RichCase{"Plain", "Hello", true, {{"Hello", 0xffffffff, false, 36}}},
        RichCase{"Colour", "a<color=#ff0000>b</color>c", true,
                 {{"a", 0xffffffff, false, 36}, {"b", 0xff0000ff, false, 36}, {"c", 0xffffffff, false, 36}}},
        RichCase{"ColourWithAlpha", "<color=#00ff0080>g</color>", true, {{"g", 0x00ff0080, false, 36}}},
        RichCase{"NestedBoldAndSize", "<b>x<size=20>y</size></b>z", true,
                 {{"x", 0xffffffff, true, 36}, {"y", 0xffffffff, true, 20}, {"z", 0xffffffff, false, 36}}},
        RichCase{"UnknownTagStays", "<i>k</i>", true, {{"<i>k</i>", 0xffffffff, false, 36}}},
        RichCase{"MalformedColourStays", "<color=red>r", true, {{"<color=red>r", 0xffffffff, false, 36}}},
        RichCase{"UnmatchedCloseStays", "a</b>", true, {{"a</b>", 0xffffffff, false, 36}}},
        RichCase{"UnclosedBracket", "1 < 2", true, {{"1 < 2", 0xffffffff, false, 36}}},
        RichCase{"TagsOff", "<b>x</b>", false, {{"<b>x</b>", 0xffffffff, false, 36}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RichTextCut, KeepsEachPartInItsOwnStyleAndEndsWithTheEllipsis) {
  struct Case {
    const char* text;
    // Counts code points over all runs together, tags and ellipsis excluded: keeping 2 of "abcdef"
    // leaves "a" and "b" in their two runs, then the ellipsis.
    size_t keep;
    std::vector<TextRun> runs;
  };
  const char* dots = "\u2026";
  const Case cases[] = {
      // Cut inside the coloured part: the plain text after it goes, the colour stays closed.
      {"a<color=#ff0000>bcd</color>ef", 2, {{"a", 0xffffffff, false, 36}, {std::string("b") + dots, 0xff0000ff, false, 36}}},
      // Cut right after it: the ellipsis takes the coloured style.
      {"<b>xy</b>zz", 2, {{std::string("xy") + dots, 0xffffffff, true, 36}}},
      // Code points are never split, and spaces before the ellipsis go.
      {"\u9ca8\u9c7c \u738b", 3, {{std::string("\u9ca8\u9c7c") + dots, 0xffffffff, false, 36}}},
      {"abc", 0, {{dots, 0xffffffff, false, 36}}},
  };
  for (const Case& c : cases) {
    std::vector<TextRun> runs;
    ParseRichText(c.text, true, {"", 0xffffffff, false, 36}, runs);
    // Found without a using declaration because its argument holds a type from the engine
    // namespace.
    CutRuns(runs, c.keep, dots);
    EXPECT_EQ(runs, c.runs) << c.text;
  }
}

}  // namespace
