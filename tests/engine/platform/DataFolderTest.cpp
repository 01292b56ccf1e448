// The packaged files are found relative to the executable: an installed tree, a build tree, or
// the folder the environment names, and a search that finds none says where it looked.
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using engine::DataFolder;

// A folder laid out as the game's packaged files, or with a part of them missing.
void MakeData(const fs::path& folder, bool resources = true, bool streaming = true) {
  // Made on its own so that a folder lacking either part still exists, which the search reports
  // differently from a missing one.
  fs::create_directories(folder);
  if (resources) fs::create_directories(folder / "Resources");
  if (streaming) fs::create_directories(folder / "StreamingAssets");
}

// Opening the stream for output is what creates the empty file; the parents must exist first or
// the open would fail silently.
void MakeExecutable(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "";
}

// Works on the text of the path alone, without touching the disk. Expected values go through it
// because the results are compared as strings, where a leftover ".." or "." would count as a
// difference.
std::string Normal(const fs::path& p) { return p.lexically_normal().string(); }

// The first and third rows share one rule, share/sharkarena beside the executable's own folder:
// build/tests/game_tests leads to build/share/sharkarena just as usr/bin/sharkarena leads to
// usr/share/sharkarena. The second row needs the other rule, share/sharkarena inside the
// executable's folder.
TEST(DataFolder, FindsEachLayoutRelativeToTheExecutable) {
  struct Case {
    const char* name;
    const char* executable;  // under the test's folder
    const char* data;        // where the packaged files are, under the test's folder
    const char* expected;    // the folder found, under the test's folder
  };
  const Case cases[] = {
      {"installed", "usr/bin/sharkarena", "usr/share/sharkarena", "usr/share/sharkarena"},
      {"build tree", "build/sharkarena", "build/share/sharkarena", "build/share/sharkarena"},
      {"test binary in the build tree", "build/tests/game_tests", "build/share/sharkarena", "build/share/sharkarena"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per row, so data made for one row cannot satisfy the next.
    test::TempDir dir;
    MakeExecutable(dir.path() / c.executable);
    MakeData(dir.path() / c.data);
    const DataFolder::Search search = DataFolder::Find(dir.path() / c.executable, nullptr);
    EXPECT_EQ(search.folder, Normal(dir.path() / c.expected));
    EXPECT_TRUE(search.overrideProblem.empty());
  }
}

// Both candidates are complete, so only the order of the search decides. The executable itself is
// not created here: its path is enough.
TEST(DataFolder, TheInstalledLayoutWinsOverTheBuildTreeOne) {
  test::TempDir dir;
  MakeData(dir.path() / "share" / "sharkarena");
  MakeData(dir.path() / "bin" / "share" / "sharkarena");
  EXPECT_EQ(DataFolder::Find(dir.path() / "bin" / "sharkarena", nullptr).folder,
            Normal(dir.path() / "share" / "sharkarena"));
}

TEST(DataFolder, TheEnvironmentOverridesBothLayouts) {
  test::TempDir dir;
  MakeData(dir.path() / "share" / "sharkarena");
  MakeData(dir.path() / "mods");
  const std::string mods = (dir.path() / "mods").string();
  const DataFolder::Search search = DataFolder::Find(dir.path() / "bin" / "sharkarena", mods.c_str());
  EXPECT_EQ(search.folder, Normal(dir.path() / "mods"));
  // An accepted override ends the search before any candidate is recorded as tried.
  EXPECT_TRUE(search.tried.empty());
}

TEST(DataFolder, AnUnusableOverrideIsReportedAndTheSearchGoesOn) {
  test::TempDir dir;
  MakeData(dir.path() / "share" / "sharkarena");
  MakeData(dir.path() / "half", /*resources=*/true, /*streaming=*/false);
  const std::string half = (dir.path() / "half").string();
  const DataFolder::Search search = DataFolder::Find(dir.path() / "bin" / "sharkarena", half.c_str());
  EXPECT_EQ(search.folder, Normal(dir.path() / "share" / "sharkarena"));
  // The problem is kept even though the search succeeded, so a caller can still mention the
  // ignored override.
  EXPECT_EQ(search.overrideProblem, Normal(dir.path() / "half") + " (no StreamingAssets/ in it)");
}

// Each of the three candidates fails for a different reason: a plain file, a folder without
// Resources, and a path that does not exist.
TEST(DataFolder, AFailedSearchNamesEveryFolderTriedInOrder) {
  test::TempDir dir;
  MakeData(dir.path() / "share" / "sharkarena", /*resources=*/false, /*streaming=*/true);
  std::ofstream(dir.path() / "plain-file") << "";
  const std::string file = (dir.path() / "plain-file").string();
  const DataFolder::Search search = DataFolder::Find(dir.path() / "bin" / "sharkarena", file.c_str());
  EXPECT_TRUE(search.folder.empty());
  const std::vector<std::string> expected = {
      Normal(dir.path() / "plain-file") + " (from SHARKARENA_ASSETS_DIR: not a folder)",
      Normal(dir.path() / "share" / "sharkarena") + " (no Resources/ in it)",
      Normal(dir.path() / "bin" / "share" / "sharkarena") + " (missing)",
  };
  // Comparing whole vectors fixes the order and the count as well as the wording, with the
  // override first.
  EXPECT_EQ(search.tried, expected);
  const std::string failure = DataFolder::Failure(search);
  for (const std::string& tried : expected) EXPECT_NE(failure.find(tried), std::string::npos) << failure;
  EXPECT_NE(failure.find("Set SHARKARENA_ASSETS_DIR"), std::string::npos) << failure;
}

TEST(DataFolder, ARelativeOverrideIsTakenFromTheWorkingFolder) {
  test::TempDir dir;
  MakeData(dir.path() / "mods");
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process, so it is changed only around the call and put
  // back before the check and before the temporary folder goes away.
  fs::current_path(dir.path());
  const DataFolder::Search search = DataFolder::Find("/nowhere/bin/sharkarena", "mods");
  fs::current_path(before);
  EXPECT_EQ(search.folder, Normal(dir.path() / "mods"));
}

}  // namespace
