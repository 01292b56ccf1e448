// The data folder is a closed room: a link found in it, to a file or a folder outside, is set
// aside and reported, and nothing the game writes lands at the other end. The folder itself may
// be a link the user made.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/Files.h"
#include "support/GameRun.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolderLink, ALinkToEachFileAndFolderTheGameWritesIsSetAsideAndTheOutsideStaysAsItWas) {
  struct Case {
    const char* name;  // in the data folder
    bool folder;       // the link points at a folder
  };
  for (const Case& c : {Case{"sharkarena.log", false}, Case{"prefs.json", false}, Case{"gamedata.db", false},
                        Case{"Reef1.mp3", false}, Case{"cloud-analytics", true}, Case{"attribution", true},
                        Case{"cloud-analytics/events.jsonl", false}, Case{"attribution/events.jsonl", false},
                        Case{"attribution/installed", false}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(data / c.name);
    fs::remove(data / c.name);  // its folders stay
    if (c.folder) {
      fs::create_directories(outside);
      test::WriteBytes(outside / "keep.txt", "outside\n");
      fs::create_directory_symlink(outside, data / c.name);
    } else {
      test::WriteBytes(outside, "outside\n");
      fs::create_symlink(outside, data / c.name);
    }
    test::RunResult r = test::RunGame("--headless --autoplay --duration 3 --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("Data folder: ") + c.name + " is a link to " + outside.string()),
              std::string::npos)
        << r.output;
    if (c.folder) {
      EXPECT_EQ(test::FileNames(outside), std::set<std::string>{"keep.txt"});
      EXPECT_EQ(test::ReadBytes(outside / "keep.txt"), "outside\n");
    } else {
      EXPECT_EQ(test::ReadBytes(outside), "outside\n");
    }
    // The game made its own in its place, and the link is kept aside.
    EXPECT_FALSE(fs::is_symlink(data / c.name));
    EXPECT_TRUE(fs::exists(data / c.name)) << "written anew inside the folder";
    int asideLinks = 0;
    for (const auto& entry : fs::directory_iterator((data / c.name).parent_path())) {
      asideLinks +=
          entry.is_symlink() && entry.path().filename().string().find(".broken-") != std::string::npos;
    }
    EXPECT_EQ(asideLinks, 1);
  }
}

TEST(DataFolderLink, TheDataFolderMayItselfBeALinkButNotADanglingOne) {
  test::TempDir dir;
  const fs::path real = dir.path() / "real";
  fs::create_directories(real);
  fs::create_directory_symlink(real, dir.path() / "data");
  test::RunResult r = test::RunGame("--headless --autoplay --duration 3 --data-dir " + dir.str() + "/data");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("Data folder: "), std::string::npos) << r.output;
  for (const char* written :
       {"sharkarena.log", "prefs.json", "gamedata.db", "Reef1.mp3", "attribution/events.jsonl"}) {
    EXPECT_TRUE(fs::is_regular_file(real / written)) << written;
  }

  fs::create_directory_symlink(dir.path() / "gone", dir.path() / "dangling");
  r = test::RunGame("--headless --frames 10 --data-dir " + dir.str() + "/dangling");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot use the data folder " + dir.str() + "/dangling: it is a link to " +
                          dir.str() + "/gone, which is not a folder"),
            std::string::npos)
      << r.output;
}

}  // namespace
