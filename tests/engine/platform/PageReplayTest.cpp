// What the page builds on to hand out its replay and to play one: the file as it reads mid-run,
// its download name, and the completions a host that cannot wait inside a frame looks ahead to.
#include "engine/platform/PageReplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Replay.h"
#include "engine/platform/ReplayFile.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// Ends outside work on the recorded run's second frame, as a network's poll does in its frame.
class Completer : public Component {
 protected:
  void update() override {
    // The count is of this component's own updates, so both completions are reported in the second
    // of the three recorded frames and in no other. The answers are dropped because only the
    // report matters here.
    if (++frames_ != 2) return;
    (void)Replay::MayComplete(ReplayChannel::Transfer, 4);
    (void)Replay::MayComplete(ReplayChannel::ClipLoad, 0);
  }

 private:
  int frames_ = 0;
};

// Binary mode keeps the bytes as written, which the byte comparison with a snapshot relies on. A
// file that cannot be opened gives an empty string, and Parse refuses that.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageReplay, ASnapshotMidRunIsAWholeFileOfTheFramesSoFarAndTheRunRecordsOn) {
  test::TempDir dir;
  const std::string file = dir.str() + "/run.replay";
  test::TestHost host(5);
  std::string snapshot, error;
  EXPECT_FALSE(Replay::Snapshot(snapshot, error)) << "nothing is recorded yet";
  ASSERT_TRUE(Replay::StartRecording(file, {{"seed", 5}}, error)) << error;
  Input::PushKey(KeyCode::Space, true);
  host.engine().frame(1.0 / 60);
  // A step unlike its neighbours proves that the snapshot's second frame is this one.
  host.engine().frame(0.03);
  ASSERT_TRUE(Replay::Snapshot(snapshot, error)) << error;
  host.engine().frame(1.0 / 60);
  // The file is read back only after this call, since Parse refuses a file that has no end record.
  Replay::Finish();

  ReplayData early, whole;
  ASSERT_TRUE(replay_file::Parse(snapshot, early, error)) << error;
  ASSERT_TRUE(replay_file::Parse(ReadAll(file), whole, error)) << error;
  EXPECT_EQ(early.header["seed"], 5);
  ASSERT_EQ(early.frames.size(), 2u);
  EXPECT_EQ(whole.frames.size(), 3u) << "the snapshot ended nothing: the run went on recording";
  EXPECT_EQ(early.frames[1].dt, 0.03);
  ASSERT_EQ(early.keys.size(), 1u);
  EXPECT_EQ(early.keys[0].first, KeyCode::Space);
  // The same bytes up to the snapshot's end record.
  const size_t records = snapshot.size() - 13;  // 'E', u64 frames, u32 crc
  // The end record takes 1 + 8 + 4 = 13 bytes. Where the snapshot has it, the file goes on with
  // the third frame, so only the bytes before it can match.
  EXPECT_EQ(ReadAll(file).substr(0, records), snapshot.substr(0, records));
}

TEST(PageReplay, APlaybackShowsAHostTheNextFramesCompletionsBeforeItRunsThem) {
  test::TempDir dir;
  const std::string file = dir.str() + "/downloads.replay";
  {
    test::TestHost host(1);
    std::string error;
    ASSERT_TRUE(Replay::StartRecording(file, {{"seed", 1}}, error)) << error;
    host.scene().createGameObject("Completer")->addComponent<Completer>();
    for (int i = 0; i < 3; ++i) host.engine().frame(1.0 / 60);
    Replay::Finish();
  }
  ReplayData data;
  std::string error;
  ASSERT_TRUE(Replay::Load(file, data, error)) << error;
  // This scene has no Completer, so whatever DueNextFrame reports can only come from the loaded
  // file.
  test::TestHost host(1);
  Replay::StartPlayback(std::move(data));
  std::vector<std::string> ahead;
  // The order matters: NextStep picks the frame, DueNextFrame then lists what completes in it, and
  // only after that does the frame run.
  while (Replay::NextStep()) {
    uint32_t count = 0;
    const ReplayCompletion* due = Replay::DueNextFrame(count);
    std::string line;
    for (uint32_t i = 0; i < count; ++i) line += std::to_string(static_cast<int>(due[i].channel)) + ":" + std::to_string(due[i].id) + " ";
    ahead.push_back(line);
    host.engine().frame(1.0 / 60);
  }
  // Starting from 7 shows that the call itself writes the zero.
  uint32_t count = 7;
  EXPECT_EQ(Replay::DueNextFrame(count), nullptr);
  EXPECT_EQ(count, 0u) << "past the end nothing is due";
  Replay::Finish();
  ASSERT_EQ(ahead.size(), 3u);
  EXPECT_EQ(ahead[0], "");
  // Each entry is channel:id in the order recorded, so Transfer with id 4 gives 1:4 and ClipLoad
  // with id 0 gives 2:0.
  EXPECT_EQ(ahead[1], "1:4 2:0 ") << "seen before the frame that finishes them runs";
  EXPECT_EQ(ahead[2], "");
}

TEST(PageReplay, TheDownloadIsNamedAfterTheSeedAndTheLocalMinute) {
  struct Case {
    uint64_t seed;
    int year, month, day, hour, minute;
    const char* name;
  };
  const Case cases[] = {{3, 2027, 1, 4, 18, 30, "sharkarena-seed3-2027-01-04-1830.replay"},
                        {0, 2026, 12, 31, 0, 5, "sharkarena-seed0-2026-12-31-0005.replay"},
                        {18446744073709551615ull, 2030, 7, 9, 23, 59, "sharkarena-seed18446744073709551615-2030-07-09-2359.replay"}};
  for (const Case& c : cases) {
    std::tm local{};
    // A std::tm counts years from 1900 and months from 0, so January 2027 is stored as 127 and 0.
    // The name has to undo both and pad each part, which turns 0:05 into 0005.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    EXPECT_EQ(PageReplay::FileName(c.seed, local), c.name);
  }
}

}  // namespace
