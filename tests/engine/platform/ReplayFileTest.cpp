/*
 * Checks the replay file's byte format from both sides: the Put functions append records to a
 * string, and Parse turns a header line plus those records into ReplayData or refuses them with a
 * reason. A file is one line of JSON, then records that each belong to the frame record before
 * them, then an end record with the frame count and a checksum. The checksum must be taken after
 * the last record is appended, and it does not cover the header line. The refusal tests therefore
 * recompute it over their bad records, so that the fault under test is what Parse reports and not
 * a wrong sum.
 */
#include "engine/platform/ReplayFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;
namespace rf = engine::replay_file;

// A header line and two frames holding one of each kind of record, then the end.
std::string SmallReplay() {
  std::string records;
  // The last argument marks a step that repeats the one before. The first frame has to spell its
  // step out, while the second can repeat it.
  rf::PutFrame(records, 1.0 / 60, false);
  rf::PutPause(records, true, true);
  rf::PutScreen(records, 1080, 1920);
  rf::PutPointer(records, {PointerEvent::Type::Down, 9, {640, 400}});
  rf::PutKey(records, KeyCode::Escape, true);
  rf::PutText(records, "Näme");
  // This stick lies on the rim of the unit circle, 0.36 + 0.64 = 1, so the reader has to accept
  // the limit itself.
  rf::PutFeed(records, {0.6f, -0.8f}, false);
  rf::PutCompletion(records, {ReplayChannel::Transfer, 3});
  // The flag picks the side of the frame: false is read back as audioBefore, true as audioAfter.
  rf::PutAudio(records, false, 735);
  rf::PutFieldEdit(records, {FieldEdit::Kind::Focus, ""});
  rf::PutFieldEdit(records, {FieldEdit::Kind::Text, "鲨鱼🦈"});
  rf::PutFocus(records, false);
  rf::PutFrame(records, 1.0 / 60, true);
  rf::PutFieldEdit(records, {FieldEdit::Kind::Text, ""});
  rf::PutFieldEdit(records, {FieldEdit::Kind::Blur, ""});
  rf::PutFocus(records, true);
  rf::PutAudio(records, true, 1470);
  // Makes this one record stand for 120 frames; without it, as in the first frame, the count reads
  // back as 1.
  rf::PutFrameSteps(records, 120);
  rf::PutPause(records, false, false);
  rf::PutFeed(records, {0.6f, -0.8f}, true);
  rf::PutCompletion(records, {ReplayChannel::ClipLoad, 0});
  // The checksum argument is worked out before PutEnd appends anything, so it covers the records
  // up to here but not the end record.
  rf::PutEnd(records, 2, rf::Crc32(records));
  return R"({"format":"sharkarena-replay","version":1,"build":"b","seed":4})" "\n" + records;
}

TEST(ReplayFile, WhatIsWrittenReadsBackFrameByFrame) {
  ReplayData d;
  std::string error;
  ASSERT_TRUE(rf::Parse(SmallReplay(), d, error)) << error;
  EXPECT_EQ(d.header["seed"], 4);
  ASSERT_EQ(d.frames.size(), 2u);
  // A frame holds no lists of its own. It keeps a first index and a count into lists shared by the
  // whole run, so each lookup below goes through a first index.
  const ReplayFrame& a = d.frames[0];
  const ReplayFrame& b = d.frames[1];
  EXPECT_EQ(a.dt, 1.0 / 60);
  EXPECT_EQ(b.dt, 1.0 / 60) << "a repeated step is the frame before's";
  EXPECT_EQ(a.frames, 1);
  EXPECT_EQ(b.frames, 120);
  EXPECT_EQ(a.pauseBefore, 1);
  // Three values are in use: -1 for no change, 0 for resumed and 1 for paused.
  EXPECT_EQ(a.pauseDuring, -1);
  EXPECT_EQ(b.pauseDuring, 0);
  EXPECT_EQ(a.screenWidth, 1080);
  EXPECT_EQ(b.screenWidth, 0) << "the size is kept until it changes";
  ASSERT_EQ(a.pointerCount, 1u);
  EXPECT_EQ(d.pointers[a.firstPointer].id, 9);
  EXPECT_EQ(d.pointers[a.firstPointer].position, (Vector2{640, 400}));
  ASSERT_EQ(a.keyCount, 1u);
  EXPECT_EQ(d.keys[a.firstKey], std::make_pair(KeyCode::Escape, true));
  ASSERT_EQ(a.textCount, 1u);
  EXPECT_EQ(d.texts[a.firstText], "Näme");
  EXPECT_TRUE(a.hasFeed && b.hasFeed);
  EXPECT_EQ(b.feed, (Vector2{0.6f, -0.8f}));
  ASSERT_EQ(b.completionCount, 1u);
  EXPECT_EQ(d.completions[b.firstCompletion].channel, ReplayChannel::ClipLoad);
  EXPECT_EQ(d.completions[a.firstCompletion].id, 3u);
  EXPECT_EQ(a.audioBefore, 735u);
  EXPECT_EQ(a.audioAfter, 0u);
  EXPECT_EQ(b.audioAfter, 1470u);
  ASSERT_EQ(a.fieldEditCount, 2u);
  ASSERT_EQ(b.fieldEditCount, 2u);
  EXPECT_EQ(d.fieldEdits[a.firstFieldEdit].kind, FieldEdit::Kind::Focus);
  EXPECT_EQ(d.fieldEdits[a.firstFieldEdit + 1].text, "鲨鱼🦈");
  EXPECT_EQ(d.fieldEdits[b.firstFieldEdit].kind, FieldEdit::Kind::Text);
  EXPECT_EQ(d.fieldEdits[b.firstFieldEdit].text, "") << "a field emptied is an edit too";
  EXPECT_EQ(d.fieldEdits[b.firstFieldEdit + 1].kind, FieldEdit::Kind::Blur);
  ASSERT_EQ(a.focusChangeCount, 1u);
  ASSERT_EQ(b.focusChangeCount, 1u);
  // The shared list runs in frame order, the first frame's loss before the second frame's return.
  EXPECT_EQ(d.focusChanges, (std::vector<bool>{false, true}));
}

// A file written before the text box's edits and the focus news were recorded reads as it did.
TEST(ReplayFile, AFileWithoutTextBoxOrFocusRecordsStillReads) {
  std::string records;
  rf::PutFrame(records, 1.0 / 60, false);
  rf::PutText(records, "Ada");
  rf::PutFrame(records, 1.0 / 60, true);
  rf::PutEnd(records, 2, rf::Crc32(records));
  ReplayData d;
  std::string error;
  ASSERT_TRUE(rf::Parse(R"({"format":"sharkarena-replay","version":1,"build":"b"})" "\n" + records, d, error)) << error;
  EXPECT_EQ(d.frames.size(), 2u);
  EXPECT_TRUE(d.fieldEdits.empty());
  EXPECT_TRUE(d.focusChanges.empty());
  EXPECT_EQ(d.frames[1].fieldEditCount + d.frames[1].focusChangeCount, 0u);
}

// A paste longer than a record holds is cut at a whole character, so the file still reads.
TEST(ReplayFile, ALongTextBoxTextIsCutAtAWholeCharacter) {
  // One byte is left below the limit, and the character that follows takes three in UTF-8. Cutting
  // at the limit would leave a lone first byte, which Parse refuses as not UTF-8, so the whole
  // character has to go.
  std::string pasted(rf::kMaxTextBytes - 1, 'a');
  pasted += "鲨鲨";  // the first character straddles the limit
  std::string records;
  rf::PutFrame(records, 1.0 / 60, false);
  rf::PutFieldEdit(records, {FieldEdit::Kind::Text, pasted});
  rf::PutEnd(records, 1, rf::Crc32(records));
  ReplayData d;
  std::string error;
  ASSERT_TRUE(rf::Parse(R"({"format":"sharkarena-replay","version":1,"build":"b"})" "\n" + records, d, error)) << error;
  ASSERT_EQ(d.fieldEdits.size(), 1u);
  EXPECT_EQ(d.fieldEdits[0].text, std::string(rf::kMaxTextBytes - 1, 'a'));
}

// Each fault a file can have on disk or in transit gets its own clear answer, never a crash or
// a replay that plays something else.
TEST(ReplayFile, ADamagedOrCutShortFileIsRefusedWithWhereAndWhat) {
  const std::string good = SmallReplay();
  // The offset of the first record byte, just past the header's newline.
  const size_t body = good.find('\n') + 1;
  auto flipped = [&](size_t at) {
    std::string s = good;
    // Flipping one bit changes the byte whatever its value was.
    s[at] = static_cast<char>(s[at] ^ 0x40);
    return s;
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    // The text to replace must occur in the file: if find came back with npos, replace would
    // throw.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // The cuts follow the layout. A frame record with its own step is a kind byte and an 8-byte
  // double, so body + 9 ends exactly after it and body + 4 falls inside it. Taking 3 bytes off the
  // end leaves 10 of the end record's 13.
  const std::vector<Case> cases = {
      {"empty", "", "no header line"},
      {"no header end", good.substr(0, body - 1), "no header line"},
      {"not JSON", "<html>\n", "not a JSON object"},
      {"another format", replaced("sharkarena-replay", "something-else"), "not a replay"},
      {"a later version", replaced("\"version\":1", "\"version\":2"), "version 2"},
      {"no build", replaced("\"build\":\"b\"", "\"builder\":\"b\""), "which build"},
      {"header only", good.substr(0, body), "no frames"},
      {"cut after a record", good.substr(0, body + 9), "no end record"},
      {"cut inside a record", good.substr(0, body + 4), "cut short"},
      {"cut inside the end", good.substr(0, good.size() - 3), "cut short"},
      {"a byte changed", flipped(body + 30), "damaged"},
      {"bytes after the end", good + "F", "after the end"},
  };
  for (const Case& c : cases) {
    ReplayData d;
    std::string error;
    EXPECT_FALSE(rf::Parse(c.bytes, d, error)) << c.what;
    // Only a telling part of the message is compared, so the rest of its wording can change.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  // A record of no known kind, with a checksum that matches: the layout itself is checked.
  std::string records;
  rf::PutFrame(records, 0.02, false);
  records += 'Q';
  // The sum is taken with the stray Q already in place, so only the unknown kind is left to object
  // to; 0x51 is the code of Q.
  rf::PutEnd(records, 1, rf::Crc32(records));
  ReplayData d;
  std::string error;
  EXPECT_FALSE(rf::Parse(good.substr(0, body) + records, d, error));
  EXPECT_NE(error.find("unknown kind 0x51"), std::string::npos) << error;
}

TEST(ReplayFile, ValuesOutsideTheirRangesAreRefused) {
  struct Case {
    const char* what;
    std::string records;
    const char* says;
  };
  // Puts a valid frame in front, since a record with no frame before it is refused for that reason
  // first.
  auto frame = [](std::string more) {
    std::string r;
    rf::PutFrame(r, 1.0 / 60, false);
    return r + more;
  };
  // One buffer serves all the cases: each case copies it, and it must be cleared before the next
  // record is built.
  std::string r;
  std::vector<Case> cases;
  rf::PutFrame(r, 0, false);
  cases.push_back({"a zero step", r, "time step"});
  r.clear();
  rf::PutFrame(r, 11, false);
  cases.push_back({"a step over 10 s", r, "time step"});
  r.clear();
  // The step given here is zero too, but the expected complaint is about the repeat, not the time
  // step.
  rf::PutFrame(r, 0, true);
  cases.push_back({"a repeat with nothing before", r, "repeats"});
  r.clear();
  rf::PutScreen(r, 10, 10);
  cases.push_back({"a tiny screen", frame(r), "screen size"});
  r.clear();
  rf::PutFeed(r, {2, 0}, false);
  cases.push_back({"a stick beyond its circle", frame(r), "unit circle"});
  r.clear();
  rf::PutPointer(r, {PointerEvent::Type::Up, 1000, {0, 0}});
  cases.push_back({"a pointer id out of range", frame(r), "pointer id"});
  r.clear();
  rf::PutText(r, "\xff\xfe");
  cases.push_back({"text that is not UTF-8", frame(r), "UTF-8"});
  r.clear();
  rf::PutScreen(r, 800, 600);
  cases.push_back({"a record before any frame", r, "before the first frame"});
  r.clear();
  rf::PutFieldEdit(r, {FieldEdit::Kind::Text, "\xff\xfe"});
  cases.push_back({"a text box's text that is not UTF-8", frame(r), "UTF-8"});
  // These records are spelled out byte by byte: X, the kind, a two-byte length with the low byte
  // first, then the text. The explicit size is needed because a plain literal would end at its
  // first zero byte.
  cases.push_back({"a text box edit of no known kind", frame(std::string("X\x03\x00\x00", 4)), "no known kind"});
  cases.push_back({"a focus change that carries text", frame(std::string("X\x00\x02\x00hi", 6)), "with a text"});
  // The length bytes 01 04 mean 0x0401 = 1025, one over the limit. PutFieldEdit cannot build this
  // case, as it cuts long texts itself.
  cases.push_back({"a text box's text over 1024 bytes", frame(std::string("X\x01\x01\x04", 4) + std::string(1025, 'a')),
                   "over 1024 bytes"});
  cases.push_back({"a focus neither lost nor regained", frame(std::string("W\x02", 2)), "neither lost nor regained"});
  for (Case& c : cases) {
    std::string bytes = c.records;
    rf::PutEnd(bytes, 1, rf::Crc32(bytes));
    ReplayData d;
    std::string error;
    EXPECT_FALSE(rf::Parse(R"({"format":"sharkarena-replay","version":1,"build":"b"})" "\n" + bytes, d, error))
        << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
