// Writing in the data folder never follows a link, even one made while the game runs: each
// writer of the folder, and the whole-line writes that keep a full disk from cutting a line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/AppendFile.h"
#include "engine/core/Log.h"
#include "engine/core/OpenBelow.h"
#include "engine/core/WholeLine.h"
#include "engine/db/Database.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

// Lays out a data folder beside a file and a folder outside it, all in one temporary directory.
// The tests plant links from the first to the others and then check that nothing outside has
// changed.
class LinksInTheFolder : public ::testing::Test {
 protected:
  LinksInTheFolder() {
    fs::create_directories(folder / "events");
    test::WriteBytes(outsideFile, "outside\n");
    fs::create_directories(outsideFolder);
  }
  // Opens `relative` below the data folder for appending; true when it could be opened.
  bool opens(const std::string& relative) {
    // The root and the full path are passed separately, so that OpenBelow can tell the folder
    // itself from the parts below it. O_CREAT matters: with it, following a dangling link would
    // create the target.
    const int fd =
        engine::OpenBelow(folder.string(), (folder / relative).string(), O_WRONLY | O_CREAT | O_APPEND);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  }

  // Stays first: members are initialised in the order declared, and the paths below are built from
  // it.
  test::TempDir dir;
  fs::path folder = dir.path() / "data";
  fs::path outsideFile = dir.path() / "outside.txt";
  fs::path outsideFolder = dir.path() / "elsewhere";
};

TEST_F(LinksInTheFolder, AreRefusedAtTheFileAndAtEveryFolderBetween) {
  struct Case {
    const char* path;  // below the data folder
    // Given the full path of the case, and run before the opening; it plants the link, or does
    // nothing for a plain path.
    std::function<void(const fs::path&)> make;
    bool opens;
  };
  // The link may be the last part, with or without a target, or a folder on the way: for
  // "linked/events.jsonl" it is made at the parent, "linked". The ".." case has no link and would
  // land inside the data folder, yet is refused too.
  const Case cases[] = {
      {"plain.log", [](const fs::path&) {}, true},
      {"events/plain.jsonl", [](const fs::path&) {}, true},
      {"linked.log", [&](const fs::path& at) { fs::create_symlink(outsideFile, at); }, false},
      {"dangling.log", [&](const fs::path& at) { fs::create_symlink(dir.path() / "nothing", at); }, false},
      {"linked/events.jsonl",
       [&](const fs::path& at) { fs::create_directory_symlink(outsideFolder, at.parent_path()); }, false},
      {"events/../escape.log", [](const fs::path&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    c.make(folder / c.path);
    EXPECT_EQ(opens(c.path), c.opens);
  }
  // A refusal must also leave no trace: a file created before the failure would show up here as a
  // new entry outside.
  EXPECT_EQ(test::ReadBytes(outsideFile), "outside\n");
  EXPECT_TRUE(fs::is_empty(outsideFolder));
  EXPECT_FALSE(fs::exists(dir.path() / "nothing"));
}

TEST_F(LinksInTheFolder, TheFolderItselfMayBeALink) {
  const fs::path linkedFolder = dir.path() / "linked-data";
  fs::create_directory_symlink(folder, linkedFolder);
  // Root and path both go through the link, so the parts below the root are ordinary ones and the
  // file arrives in the real folder.
  const int fd = engine::OpenBelow(linkedFolder.string(), (linkedFolder / "events/e.jsonl").string(),
                                   O_WRONLY | O_CREAT | O_APPEND);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(fs::is_regular_file(folder / "events/e.jsonl"));
}

TEST_F(LinksInTheFolder, EveryWriterOfTheFolderRefusesALinkMadeAfterTheStart) {
  struct Case {
    const char* name;
    // Each writer is reduced to whether it succeeded, so one loop can check them all.
    std::function<bool(const fs::path&)> write;  // true when it wrote
  };
  const Case cases[] = {
      {"the log", [](const fs::path& at) { return engine::Log::OpenFile(at.string()); }},
      {"an events file",
       [&](const fs::path& at) {
         engine::AppendFile out;
         return out.appendLine(at.string(), "{}", folder.string());
       }},
      {"a database",
       [](const fs::path& at) {
         engine::Database db;
         return db.open(at.string());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path at = folder / "events" / c.name;
    fs::create_symlink(outsideFile, at);
    EXPECT_FALSE(c.write(at));
    // Run after each case, so a log that did open would not stay open into the next one.
    engine::Log::CloseFile();
    EXPECT_EQ(test::ReadBytes(outsideFile), "outside\n");
  }
  // A folder linked out: the events file below it is refused too.
  fs::create_directory_symlink(outsideFolder, folder / "attribution");
  // Here the last part is an ordinary name that doesn't exist yet, and the link is the folder
  // above it.
  engine::AppendFile out;
  EXPECT_FALSE(out.appendLine((folder / "attribution/events.jsonl").string(), "{}", folder.string()));
  EXPECT_TRUE(fs::is_empty(outsideFolder));
}

// The file size limit stands in for a full disk: writes past it fail with EFBIG part way.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. It is ignored before the limit drops, so that an
    // oversized write returns an error instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Lowers the soft limit and leaves the hard one, since an unprivileged process can't raise a
    // hard limit again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the signal handler returns, the reverse of the constructor's
    // order.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(WholeLines, AFullDiskDropsALineRatherThanCuttingIt) {
  test::TempDir dir;
  const fs::path events = dir.path() / "events.jsonl";
  const fs::path log = dir.path() / "game.log";
  const std::string line(999, 'x');
  int failures = 0;
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  ASSERT_TRUE(engine::Log::OpenFile(log.string()));
  {
    // The limit counts per file, so the events and the log have 4500 bytes each. Four events lines
    // of 999 + 1 bytes take 4000; the fifth finds room for 500, so its write can stop half way.
    FileSizeLimit limit(4500);  // room for four lines and a half
    const int fd = ::open(events.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 6; ++i) {
      int error = 0;
      // The fifth and sixth lines fail, hence two failures below. What was written of the fifth
      // has to be taken back for the file to end on a whole line.
      if (!engine::WriteWholeLine(fd, line + "\n", error)) {
        ++failures;
        EXPECT_EQ(error, EFBIG);
      }
      // Reports nothing back, so the log is judged by its file alone. With "[info] " in front a
      // line is 1007 bytes: four take 4028 and a fifth would not fit.
      engine::Log::Info(line);
    }
    ::close(fd);
  }
  engine::Log::CloseFile();
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
  EXPECT_EQ(failures, 2);
  for (const fs::path& file : {events, log}) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = test::ReadBytes(file);
    // Stops here on an empty file, where back() has no character to read and the division below
    // would be by zero.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.size() % (text.size() / 4), 0u) << "four whole lines, no part of a fifth";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  }
}

}  // namespace
