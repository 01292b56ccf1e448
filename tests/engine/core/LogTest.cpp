// The log file in persistent storage stays bounded however much a run logs.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;

TEST(LogFile, IsCappedWithOneOlderFileKeptAlsoAcrossStarts) {
  test::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  const fs::path older = dir.path() / "game.log.1";
  const long cap = Log::MaxFileBytes();
  const std::string line(1000, 'x');
  Log::SetConsoleLevel(engine::LogLevel::Error);  // the lines go to the file only

  ASSERT_TRUE(Log::OpenFile(file.string()));
  for (long written = 0; written < 3 * cap; written += static_cast<long>(line.size())) Log::Info(line);
  Log::Info("the last line");
  Log::CloseFile();
  EXPECT_LE(static_cast<long>(fs::file_size(file)), cap + 1100);
  EXPECT_GE(static_cast<long>(fs::file_size(older)), cap);
  EXPECT_LE(static_cast<long>(fs::file_size(older)), cap + 1100);
  EXPECT_NE(test::ReadBytes(file).find("the last line"), std::string::npos);
  EXPECT_EQ(test::FileNames(dir.path()), (std::set<std::string>{"game.log", "game.log.1"}));

  // A full file from an earlier run (appended to by an older version, say) is rotated at opening.
  test::WriteBytes(file, std::string(static_cast<size_t>(cap) + 10, 'o'));
  ASSERT_TRUE(Log::OpenFile(file.string()));
  Log::Info("a new start");
  Log::CloseFile();
  Log::SetConsoleLevel(engine::LogLevel::Info);
  EXPECT_EQ(test::ReadBytes(file), "[info] a new start\n");
  EXPECT_EQ(static_cast<long>(fs::file_size(older)), cap + 10);
}

}  // namespace
