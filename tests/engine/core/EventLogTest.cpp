// The events file: a line written from its members as text reads as the same line written from
// JSON values, names with quotes, control characters, other scripts and broken UTF-8 included.
#include "engine/core/EventLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TestHost.h"

namespace {

// Returns the lines without their ends; a file that can't be opened gives an empty list, which the
// size check in the test then catches.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EventLogMembers, ALineFromMembersTextIsTheLineFromTheSameFieldsAsValues) {
  test::TempDir dir;
  const std::string file = (dir.path() / "events.jsonl").string();
  // The explicit length 5 keeps the zero byte and the x after it; built from the bare literal, the
  // string would end at "nul".
  const std::string names[] = {"You", "Say \"hi\"", "back\\slash", "tab\there\nnew", std::string("nul\0x", 5),
                               "\x01\x1f\x7f", "سلام 🦈", "broken \xc3 \xff end", ""};
  ASSERT_TRUE(engine::EventLog::Open(file));
  for (const std::string& name : names) {
    engine::EventLog::Fields row = engine::EventLog::Fields::object();
    row["name"] = name;
    row["points"] = -20;
    engine::EventLog::Fields fields = engine::EventLog::Fields::object();
    fields["rows"] = engine::EventLog::Fields::array({row});
    engine::EventLog::Write("rank", fields);

    // The text carries no outer braces and no leading comma: WriteMembers has to join it to the
    // fields it writes itself.
    std::string members = "\"rows\":[{\"name\":";
    engine::EventLog::AppendString(members, name);
    members += ",\"points\":-20}]";
    engine::EventLog::WriteMembers("rank", members);
  }
  // With no fields at all, both forms must still close the line alike, without a stray comma.
  engine::EventLog::Write("bus");
  engine::EventLog::WriteMembers("bus", "");
  engine::EventLog::Close();

  const std::vector<std::string> lines = Lines(file);
  // Nine names and the "bus" pair give 2 * (9 + 1) = 20 lines. A raw newline let through from
  // "tab\there\nnew" would split a line and raise the count.
  ASSERT_EQ(lines.size(), 2 * (std::size(names) + 1));
  // Lines come in pairs, from values at i and from text at i + 1.
  for (size_t i = 0; i < lines.size(); i += 2) EXPECT_EQ(lines[i + 1], lines[i]) << "line " << i;
  // Equal pairs could still be wrong in the same way, so one line is also held against literal
  // text.
  EXPECT_NE(lines[0].find("\"kind\":\"rank\",\"rows\":[{\"name\":\"You\",\"points\":-20}]}"), std::string::npos)
      << lines[0];
}

}  // namespace
