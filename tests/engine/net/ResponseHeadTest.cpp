// Reading the lines of a response head: status lines, header fields, and what a hostile
// server's text may not do to them.
#include <gtest/gtest.h>

#include "engine/net/ResponseHead.h"

namespace {

using engine::ResponseHead;

TEST(ResponseHeadTest, StatusLinesGiveTheirCodeAndAPrintableReason) {
  // The code is 0 when the line is a status line whose code cannot be used: missing, too large,
  // with too few digits, or below the range as 032 is. In the last row the escape and bell
  // characters are dropped while the printable "[31m" between them stays.
  const struct {
    const char* line;
    long code;
    const char* reason;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\n", 404, "Not Found"},
      {"HTTP/2 200\r\n", 200, ""},
      {"HTTP/1.1   503   Busy  \r\n", 503, "Busy"},
      {"HTTP/1.1 99999999999999999999999 Huge", 0, ""},  // once summed into a long past its range
      {"HTTP/1.1 20 Short", 0, ""},
      {"HTTP/9.1 032 Low", 0, ""},
      {"HTTP/1.1", 0, ""},
      {"HTTP/1.1 500 Bad\x1b[31m\x07 red", 500, "Bad[31m red"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto status = ResponseHead::ParseStatusLine(c.line);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, c.code);
    EXPECT_EQ(status->reason, c.reason);
  }
  // A line of another kind gives no value at all, unlike a status line with a bad code, which
  // gives code 0.
  EXPECT_FALSE(ResponseHead::ParseStatusLine("Content-Type: text/plain").has_value());
}

TEST(ResponseHeadTest, FieldsAreTrimmedAndNeedAName) {
  auto field = ResponseHead::ParseField("Content-Length:  42 \r\n");
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->first, "Content-Length");
  EXPECT_EQ(field->second, "42");
  // An empty value is allowed; only the name is required.
  EXPECT_EQ(ResponseHead::ParseField("X-Empty:")->second, "");
  // The line is split at the first colon, so those in the address stay part of the value.
  EXPECT_EQ(ResponseHead::ParseField("Location: http://a/b:c")->second, "http://a/b:c");
  EXPECT_FALSE(ResponseHead::ParseField(": no name").has_value());
  // The blank line that ends a response head is not a field.
  EXPECT_FALSE(ResponseHead::ParseField("\r\n").has_value());
  EXPECT_TRUE(ResponseHead::SameName("content-TYPE", "Content-Type"));
  // The second name is a prefix of the first, so a comparison that stopped at the shorter one
  // would wrongly succeed.
  EXPECT_FALSE(ResponseHead::SameName("Content-Type", "Content-Typ"));
}

}  // namespace
