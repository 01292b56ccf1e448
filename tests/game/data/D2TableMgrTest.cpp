// The table parser: how a tab-separated text becomes rows, which lines count, and what a bad
// line does to the rest of the table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "game/data/D2TableMgr.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// The first column is held apart from the values because it keeps its spaces while they are
// trimmed: " 4" identifies a row whose Index is "4". The line number counts from 1 and leaves out
// empty lines.
struct ExpectedRow {
  std::string firstColumn;
  int line;
  std::vector<std::pair<std::string, std::string>> values;
};

// Keeps the errors in logged order. Comparing the whole list also catches an error that no case
// expected.
std::vector<std::string> Errors(const LogCapture& log) {
  std::vector<std::string> errors;
  for (const engine::LogLine& l : log.lines()) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  }
  return errors;
}

// Checks the rows in table order, then looks each one up by its first column. The lookup must
// return the address of the very entry being visited, not an equal copy.
void ExpectRows(const D2TableMgr::TableInfo& info, const std::vector<ExpectedRow>& expected,
                const char* name) {
  // Stops here on a different size, since the loop indexes expected once per parsed row and would
  // otherwise run past its end.
  ASSERT_EQ(info.size(), expected.size()) << name;
  size_t i = 0;
  for (const D2TableMgr::Entry& entry : info) {
    const ExpectedRow& want = expected[i++];
    EXPECT_EQ(entry.firstColumn, want.firstColumn) << name;
    EXPECT_EQ(entry.line, want.line) << name << ", row " << want.firstColumn;
    // Comparing complete rows means that a surplus or missing column fails too, not just a wrong
    // value.
    D2TableMgr::Row values(want.values.begin(), want.values.end());
    EXPECT_EQ(entry.values, values) << name << ", row " << want.firstColumn;
    EXPECT_EQ(info.find(want.firstColumn), &entry) << name;
  }
}

TEST(D2TableMgr, ParsesRowsByTheirColumnNames) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ExpectedRow> rows;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"values are trimmed, short rows get \"\", extra columns are ignored",
       "songs\nIndex\tName\tLink\n1\t Ocean \thttp://a\n7\tOcean\n2\tReef\thttp://b\tleftover\n",
       {{"1", 3, {{"Index", "1"}, {"Name", "Ocean"}, {"Link", "http://a"}}},
        {"7", 4, {{"Index", "7"}, {"Name", "Ocean"}, {"Link", ""}}},
        {"2", 5, {{"Index", "2"}, {"Name", "Reef"}, {"Link", "http://b"}}}},
       {}},
      {"names are trimmed", "t\n Index \t Name\n3\tSea\n", {{"3", 3, {{"Index", "3"}, {"Name", "Sea"}}}}, {}},
      {"the first column is the row's identity as written, untrimmed",
       "t\nIndex\tName\n 4\tA\n4\tB\n",
       {{" 4", 3, {{"Index", "4"}, {"Name", "A"}}}, {"4", 4, {{"Index", "4"}, {"Name", "B"}}}},
       {}},
      {"a name that occurs twice takes the later column",
       "t\nKey\tCN\tCN\nPlay\t开始\t播放\n",
       {{"Play", 3, {{"Key", "Play"}, {"CN", "播放"}}}},
       {}},
      {"the last line needs no line feed",
       "t\nKey\tCN\nPlay\t开始",
       {{"Play", 3, {{"Key", "Play"}, {"CN", "开始"}}}},
       {}},
      {"Unicode spaces around a value are trimmed too",
       "t\nKey\tCN\nPlay\t\u3000开始\u00a0\n",
       {{"Play", 3, {{"Key", "Play"}, {"CN", "开始"}}}},
       {}},
      {"a byte-order mark is not part of line 1",
       "\xEF\xBB\xBFt\nKey\tCN\nPlay\t开始\n",
       {{"Play", 3, {{"Key", "Play"}, {"CN", "开始"}}}},
       {}},
      {"empty lines are not numbered",
       "t\n\n\nKey\tCN\n\nPlay\t开始\n\n",
       {{"Play", 3, {{"Key", "Play"}, {"CN", "开始"}}}},
       {}},
      {"a white-space line is skipped but keeps its number",
       "t\nKey\tCN\n  \t \nPlay\t开始\n",
       {{"Play", 4, {{"Key", "Play"}, {"CN", "开始"}}}},
       {}},
      {"a white-space line before the names moves them off the names line",
       "t\n \nKey\tCN\nPlay\t开始\n",
       {},
       {"ParseTable fieldCnt null(fieldLine: 2), name: t"}},
      {"no names line", "t\n", {}, {}},
      {"only the free text and the names", "t\nIndex\tName\tLink\n", {}, {}},
      {"nothing at all", "", {}, {}},
      {"a row with a single column is an empty line",
       "t\nKey\tCN\nlonely\nPlay\t开始\n",
       {{"Play", 4, {{"Key", "Play"}, {"CN", "开始"}}}},
       {"这是一个空行,表:t , 行:3"}},
      {"a single column is a row when the table has only one",
       "t\nKey\nPlay\n",
       {{"Play", 3, {{"Key", "Play"}}}},
       {}},
      {"a repeated first column: the first row stays",
       "t\nKey\tCN\nPlay\t开始\nHome\t主页\nPlay\t播放\n",
       {{"Play", 3, {{"Key", "Play"}, {"CN", "开始"}}}, {"Home", 4, {{"Key", "Home"}, {"CN", "主页"}}}},
       {"ParseTable duplicate key Play in table t, line 5 (first at line 3); the row is dropped"}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    D2TableMgr::TableInfo info = D2TableMgr::LoadTableByText("t", c.text, 2, 3);
    ExpectRows(info, c.rows, c.name);
    EXPECT_EQ(Errors(log), c.errors) << c.name;
  }
}

TEST(D2TableMgr, WindowsLineEndsReadLikeLineFeeds) {
  const std::string lf[] = {
      "t\nIndex\tName\tLink\n1\tOcean\thttp://a\n2\tReef\n",
      // Blank lines, white-space lines and a rejected row all keep the numbering of the LF form.
      "t\n\nIndex\tName\tLink\n\n1\tOcean\thttp://a\n \nlonely\n2\tReef\n",
      "t\n \nIndex\tName\n1\tOcean\n",  // the names land on line 3 in both forms
  };
  for (const std::string& text : lf) {
    std::string crlf;
    for (char ch : text) {
      if (ch == '\n') crlf += '\r';
      crlf += ch;
    }
    LogCapture lfLog;
    D2TableMgr::TableInfo fromLf = D2TableMgr::LoadTableByText("t", text, 2, 3);
    // Read out before the second capture starts, so the errors of the CRLF load can't get into
    // this list.
    std::vector<std::string> lfErrors = Errors(lfLog);
    LogCapture crlfLog;
    D2TableMgr::TableInfo fromCrlf = D2TableMgr::LoadTableByText("t", crlf, 2, 3);

    // The loop below advances both tables together, so unequal sizes must end the test before an
    // iterator passes the end.
    ASSERT_EQ(fromCrlf.size(), fromLf.size()) << text;
    auto a = fromLf.begin();
    for (const D2TableMgr::Entry& b : fromCrlf) {
      EXPECT_EQ(b.firstColumn, a->firstColumn) << text;
      EXPECT_EQ(b.line, a->line) << text;
      EXPECT_EQ(b.values, a->values) << text;
      for (const auto& [column, value] : b.values) EXPECT_EQ(value.find('\r'), std::string::npos) << column;
      ++a;
    }
    EXPECT_EQ(Errors(crlfLog), lfErrors) << text;
  }
}

TEST(D2TableMgr, ATableThatIsNotUtf8LoadsUpToTheFirstBadLine) {
  struct Case {
    const char* name;
    std::string text;
    size_t rows;
    std::string error;
  };
  const Case cases[] = {
      {"a Latin-1 value", "t\nKey\tCN\nPlay\t开始\nCaf\xE9\tx\nHome\t主页\n", 1,
       "Table lang: line 4 is not valid UTF-8 text; it and the lines after it are not loaded"},
      {"a stray continuation byte in the names", "t\nKey\t\x80\nPlay\t开始\n", 0,
       "Table lang: line 2 is not valid UTF-8 text; it and the lines after it are not loaded"},
      {"a truncated sequence at the very end", "t\nKey\tCN\nPlay\t开始\nHome\t\xE4\xB8", 1,
       "Table lang: line 4 is not valid UTF-8 text; it and the lines after it are not loaded"},
      {"an overlong slash", "t\nKey\tCN\nPlay\t\xC0\xAF\n", 0,
       "Table lang: line 3 is not valid UTF-8 text; it and the lines after it are not loaded"},
      {"an encoded surrogate", "\xED\xA0\x80\nKey\tCN\nPlay\t开始\n", 0,
       "Table lang: line 1 is not valid UTF-8 text; it and the lines after it are not loaded"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    D2TableMgr::TableInfo info = D2TableMgr::LoadTableByText("lang", c.text, 2, 3);
    EXPECT_EQ(info.size(), c.rows) << c.name;
    // Shows that the surviving row is the one before the bad line, which the count alone doesn't
    // tell.
    if (c.rows > 0) {
      EXPECT_NE(info.find("Play"), nullptr) << c.name;
    }
    // Exactly one error is allowed. A bad names line, for example, must not also be reported as
    // missing names.
    EXPECT_EQ(Errors(log), std::vector<std::string>{c.error}) << c.name;
  }

  // Four-byte characters are as welcome as any other.
  LogCapture log;
  D2TableMgr::TableInfo info =
      D2TableMgr::LoadTableByText("lang", "t\nKey\tCN\nShark\t\xF0\x9F\xA6\x88\n", 2, 3);
  ASSERT_EQ(info.size(), 1u);
  // The value must come back byte for byte.
  EXPECT_EQ(info.begin()->values.at("CN"), "\xF0\x9F\xA6\x88");
  EXPECT_TRUE(Errors(log).empty());
}

TEST(D2TableMgr, LoadTableReadsTheAssetUnderItsNameAndTreatsAMissingOneAsEmpty) {
  LogCapture log;
  engine::TextAsset asset{"song", "t\nIndex\tName\n1\tOcean\n1\tReef\n"};
  D2TableMgr::TableInfo info = D2TableMgr::LoadTable(&asset, 2, 3);
  EXPECT_EQ(info.size(), 1u);
  EXPECT_TRUE(
      log.has(LogLevel::Error,
              "ParseTable duplicate key 1 in table song, line 4 (first at line 3); the row is dropped"));

  // The duplicate-key error from above would otherwise still be in the log and fail the check for
  // silence.
  log.clear();
  EXPECT_TRUE(D2TableMgr::LoadTable(nullptr, 2, 3).empty());
  EXPECT_TRUE(log.lines().empty());  // the asset loader reports the missing asset, not the parser
}

// The whole text must be one number with at most one sign, so neither a leading space nor a
// trailing letter is skipped. A leading zero doesn't make it octal: "01" is 1. Both ends of the
// 32-bit range are accepted, and 2147483648, one past the upper end, is refused instead of
// wrapping around.
TEST(D2TableMgr, ParseIntTakesWholeDecimalNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    // Used only when ok is true.
    int value;
  };
  const Case cases[] = {
      {"7", true, 7},
      {"01", true, 1},
      {"-12", true, -12},
      {"+3", true, 3},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"+", false, 0},
      {"+-1", false, 0},
      {"--1", false, 0},
      {" 1", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    // A value that no case yields: finding it unchanged after a refusal proves that ParseInt
    // leaves its output alone when it fails, so a caller's default survives.
    int value = -99;
    EXPECT_EQ(D2TableMgr::ParseInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

}  // namespace
