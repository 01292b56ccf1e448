// The JSON-lines writers: text byte for byte as the JSON library dumps it, appended where
// opening the file for each line would put it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/AppendFile.h"
#include "engine/core/JsonLine.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Replays a JSON value as calls on the writer, calling itself for nested objects. The ordered type
// keeps keys in insertion order, so both texts list them alike. Arrays and null have no branch:
// they reach the default, where get<int64_t> throws.
void Write(engine::JsonLine& line, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      line.beginObject();
      for (auto it = value.begin(); it != value.end(); ++it) {
        line.key(it.key());
        Write(line, it.value());
      }
      line.endObject();
      break;
    case Json::value_t::string: line.value(value.get_ref<const std::string&>()); break;
    case Json::value_t::boolean: line.value(value.get<bool>()); break;
    case Json::value_t::number_float: line.value(value.get<double>()); break;
    default: line.value(value.get<int64_t>()); break;
  }
}

TEST(JsonLine, WritesWhatTheLibraryDumps) {
  // JSON has no notation for infinity or NaN, and the library dumps them as null, so the writer
  // has to do the same.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* label;
    // The library turns a braced list into an object when each element is a pair that starts with
    // a string, which is how the nested cases below are built.
    Json value;
  } cases[] = {
      {"escapes and control characters", {{"t", "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f end"}}},
      {"UTF-8 kept", {{"t", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA6\x88"}}},
      {"a cut sequence", {{"t", "ab\xE2\x82"}}},
      {"a lone continuation byte", {{"t", "a\x80z"}}},
      {"an overlong form", {{"t", "\xC0\xAF and \xE0\x80\xAF"}}},
      {"a surrogate", {{"t", "\xED\xA0\x80"}}},
      {"past the last code point", {{"t", "\xF4\x90\x80\x80"}}},
      {"a key to escape", {{"k\"\n\xFF", 1}}},
      {"integers", {{"a", 0}, {"b", -12}, {"c", std::numeric_limits<int64_t>::min()},
                    {"d", std::numeric_limits<int64_t>::max()}}},
      {"doubles", {{"a", 0.0}, {"b", -0.0}, {"c", 0.1}, {"d", 1e15}, {"e", 1e16}, {"f", 1e-5},
                   {"g", static_cast<double>(12.3f)}, {"h", -1.7976931348623157e308}, {"i", 5e-324}}},
      {"not finite", {{"a", std::nan("")}, {"b", inf}, {"c", -inf}}},
      {"booleans", {{"a", true}, {"b", false}}},
      {"nesting and empty objects",
       {{"event", "e"}, {"params", Json::object()}, {"more", {{"x", {{"y", "z"}}}, {"w", 2}}}, {"n", 1}}},
  };
  // One writer serves all the cases, so clear() has to reset everything: text or a pending comma
  // left by one case would spoil the next.
  engine::JsonLine line;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    line.clear();
    Write(line, c.value);
    EXPECT_EQ(line.text(), Dump(c.value));
  }
}

TEST(AppendFile, AppendsCreatesTheFolderAndFollowsTheFileAtItsPath) {
  test::TempDir dir;
  const fs::path file = dir.path() / "sub" / "events.jsonl";
  // The same object is used to the end, so whatever it remembers from one call is put to the test
  // by the next.
  engine::AppendFile out;
  ASSERT_TRUE(out.appendLine(file.string(), "one"));
  ASSERT_TRUE(out.appendLine(file.string(), "two"));
  EXPECT_EQ(test::ReadBytes(file), "one\ntwo\n");

  // Removed, or replaced by another file, between lines: the next line goes to the file now there.
  fs::remove_all(dir.path() / "sub");
  // The folder has to be made again as well. Writing on through a handle to the removed file could
  // succeed and still lose the line.
  ASSERT_TRUE(out.appendLine(file.string(), "three"));
  EXPECT_EQ(test::ReadBytes(file), "three\n");
  const fs::path replacement = dir.path() / "other.jsonl";
  test::WriteBytes(replacement, "old\n");
  // Here the path exists the whole time but names a different file, so checking for existence
  // would not notice the change.
  fs::rename(replacement, file);
  ASSERT_TRUE(out.appendLine(file.string(), "four"));
  EXPECT_EQ(test::ReadBytes(file), "old\nfour\n");

  // Another path: the lines follow it.
  const fs::path second = dir.path() / "second.jsonl";
  ASSERT_TRUE(out.appendLine(second.string(), "five"));
  EXPECT_EQ(test::ReadBytes(second), "five\n");
  EXPECT_EQ(test::ReadBytes(file), "old\nfour\n");

  // A path that cannot be a file fails, and a good one works again after it.
  test::WriteBytes(dir.path() / "plain", "x");
  // "plain" is a regular file, so no folder of that name can be made to hold the log.
  EXPECT_FALSE(out.appendLine((dir.path() / "plain" / "events.jsonl").string(), "six"));
  EXPECT_TRUE(out.appendLine(second.string(), "seven"));
  EXPECT_EQ(test::ReadBytes(second), "five\nseven\n");
}

}  // namespace
