/*
 * Exercises the atomic file writer and its two clean-up functions on real folders. Each test gets
 * a temporary folder of its own, and most of them end by comparing the folder's exact set of
 * names, so a stray temporary file fails a test just as wrong contents do. The clean-up tests
 * plant files named like interrupted writes beside near misses, then check both the returned count
 * and what is left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "engine/prefs/AtomicFile.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;
using test::FileNames;

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingElse) {
  test::TempDir dir;
  const fs::path file = dir.path() / "data.bin";
  WriteBytes(file, "old contents, longer than the new ones so that a missing truncation shows");

  // The length is given because a string built from the bare literal would stop at the first NUL.
  // 13 covers the literal's 12 characters and its terminator, so the contents hold a NUL in the
  // middle and another at the end.
  const std::string bytes("new\0bytes\xff\xfe\n", 13);
  std::string error;
  ASSERT_TRUE(engine::WriteFileAtomically(file.string(), bytes, &error)) << error;
  EXPECT_EQ(ReadBytes(file), bytes);
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"data.bin"});

  // Empty contents must leave a file of zero bytes, not remove the file or keep the old bytes.
  ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "", &error)) << error;
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(AtomicFile, NewFileGetsTheUsualPermissions) {
  // A temporary file made by mkstemp is private to its owner; a download or a database written
  // through it must not end up unreadable for everybody else.
  test::TempDir dir;
  const fs::path file = dir.path() / "shared.txt";
  // The expected mode depends on the umask: 0666 with the bits of 022 cleared is 0644. The umask
  // belongs to the whole process, so it is put back before the first assertion, which could leave
  // the test early.
  mode_t mask = ::umask(022);
  bool written = engine::WriteFileAtomically(file.string(), "x");
  ::umask(mask);
  ASSERT_TRUE(written);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicFile, FailureSaysWhyAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "aFolder");
  WriteBytes(dir.path() / "aFolder" / "inside.txt", "kept");
  struct Case {
    std::string path;
    std::string errorPart;
  };
  // Each path fails at a different step: a file cannot be renamed over a folder, a missing parent
  // folder leaves nowhere to create the temporary file, and a trailing slash leaves no file name.
  const Case cases[] = {
      {(dir.path() / "aFolder").string(), "cannot rename"},
      {(dir.path() / "missing" / "file.txt").string(), "cannot create a temporary file"},
      {dir.str() + "/", "names a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(engine::WriteFileAtomically(c.path, "bytes", &error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_NE(error.find(dir.str()), std::string::npos) << "the error names the file: " << error;
    EXPECT_FALSE(engine::WriteFileAtomically(c.path, "bytes")) << "works without an error string too";
    // The first case gets as far as the rename, so its temporary file already exists at the
    // failure and has to be removed again.
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"aFolder"});
  }
  EXPECT_EQ(ReadBytes(dir.path() / "aFolder" / "inside.txt"), "kept");
}

TEST(AtomicFile, ConcurrentWritersOfOneFileNeverMix) {
  // Writers of the same path must not share a temporary file: the survivor is one writer's
  // contents in full.
  test::TempDir dir;
  const fs::path file = dir.path() / "shared.json";
  constexpr int kWriters = 4;
  std::vector<std::string> contents;
  // The contents run from 20000 letters 'a' to 23000 letters 'd'. Differing in both length and
  // letter, they make any mixture or cut-off file unequal to all four.
  for (int w = 0; w < kWriters; ++w)
    contents.push_back(std::string(20000 + w * 1000, static_cast<char>('a' + w)));

  std::vector<std::thread> writers;
  // Each thread counts in its own element, so no lock is needed, and the main thread reads the
  // counts only after the joins.
  std::vector<int> failures(kWriters, 0);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 50; ++i) {
        if (!engine::WriteFileAtomically(file.string(), contents[static_cast<size_t>(w)]))
          ++failures[static_cast<size_t>(w)];
      }
    });
  }
  for (std::thread& t : writers) t.join();

  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  const std::string survivor = ReadBytes(file);
  EXPECT_NE(std::find(contents.begin(), contents.end(), survivor), contents.end())
      << "the file holds " << survivor.size() << " bytes starting with " << survivor.substr(0, 1);
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"shared.json"});
}

TEST(AtomicFile, LeftoversOfAKilledWriteAreRemovedAndNothingElse) {
  test::TempDir dir;
  const std::set<std::string> leftovers = {"prefs.json.tmp.4242.0", "prefs.json.tmp.17.93"};
  // Near misses of the pattern, which is the target's name, ".tmp.", digits, a dot and digits up
  // to the end: here a number is missing, something follows the last number, or the name belongs
  // to another file.
  const std::set<std::string> kept = {"prefs.json",         "prefs.json.tmp.notes", "prefs.json.tmp.1.2.bak",
                                      "prefs.json.tmp..1",  "prefs.json.tmp.1.",    "other.json.tmp.1.2",
                                      "prefs.json.broken-1"};
  for (const std::string& name : leftovers) WriteBytes(dir.path() / name, "torn");
  for (const std::string& name : kept) WriteBytes(dir.path() / name, "keep");

  EXPECT_EQ(engine::RemoveAtomicWriteLeftovers((dir.path() / "prefs.json").string()), 2);
  EXPECT_EQ(FileNames(dir.path()), kept);
}

TEST(AtomicFile, EveryWritersLeftoversInAFolderGoAndNothingElse) {
  test::TempDir dir;
  // Of the settings, a database copy and downloads killed part way (names may hold ".tmp." too).
  const std::set<std::string> leftovers = {"prefs.json.tmp.4242.0", "gamedata.db.tmp.7.1", "Reef1.mp3.tmp.99.3",
                                           "a.tmp.b.mp3.tmp.5.6"};
  // ".tmp.1.2" has the right ending but no file name in front of it, so it has to stay.
  const std::set<std::string> kept = {"prefs.json", "Reef1.mp3", "Reef1.mp3.tmp.notes", ".tmp.1.2", "x.tmp.1.2.bak",
                                      "Reef2.mp3.broken-20260101-000000"};
  for (const std::string& name : leftovers) WriteBytes(dir.path() / name, "torn");
  for (const std::string& name : kept) WriteBytes(dir.path() / name, "keep");
  std::filesystem::create_directory(dir.path() / "cloud-analytics.tmp.1.2");  // a folder is not a leftover file

  EXPECT_EQ(engine::RemoveAtomicWriteLeftoversIn(dir.str()), 4);
  std::set<std::string> expected = kept;
  expected.insert("cloud-analytics.tmp.1.2");
  EXPECT_EQ(FileNames(dir.path()), expected);
}

}  // namespace
