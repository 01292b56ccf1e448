// Databases kept in persistent storage: made from the packaged copy, damaged files set aside,
// and never an unusable connection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/db/Database.h"
#include "engine/db/StoredDatabase.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;

using engine::Database;
using engine::LogLevel;
using engine::StoredDatabaseOpen;

// Keeps every line above the Info level, so tests can compare warnings and errors exactly without
// listing the ordinary messages.
std::vector<std::string> Problems(const engine::LogCapture& log) {
  std::vector<std::string> lines;
  for (const engine::LogLine& line : log.lines()) {
    if (line.level != LogLevel::Info) lines.push_back(line.text);
  }
  return lines;
}

// Sets up two folders: an empty one for storage and one with a packaged database of one row and
// user version 4. The log is captured from construction on, so a test that wants only part of it
// has to clear it first.
class StoredDatabaseTest : public testing::Test {
 protected:
  StoredDatabaseTest() {
    std::filesystem::create_directory(storage);
    std::filesystem::create_directory(package);
    Database made;
    EXPECT_TRUE(made.open(package + "/store.db"));
    EXPECT_TRUE(
        made.exec("CREATE TABLE item (name TEXT); INSERT INTO item VALUES ('packaged'); "
                  "PRAGMA user_version = 4"));
    // The connection is closed before the file is read, so the bytes kept for comparison are those
    // of the finished file.
    made.close();
    packaged = ReadBytes(package + "/store.db");
  }

  // The connection ends up in the member db, and the returned record says how it got there. A test
  // may call this again after closing db, to play a later start.
  StoredDatabaseOpen Open() { return engine::OpenStoredDatabase(db, storage, "store.db", package); }

  std::string Item() {
    engine::Statement read = db.prepare("SELECT name FROM item");
    // On failure the database's error in angle brackets takes the place of the name, so a failed
    // comparison shows the reason.
    return read.step() == engine::StepResult::Row ? read.columnText(0) : "<" + db.lastError() + ">";
  }

  test::TempDir dir;
  std::string storage = dir.str() + "/storage";
  std::string package = dir.str() + "/package";
  std::string file = storage + "/store.db";
  std::string packaged;
  Database db;
  engine::LogCapture log;
};

TEST_F(StoredDatabaseTest, TheFirstOpenCopiesThePackagedFileAndLaterOnesUseIt) {
  StoredDatabaseOpen first = Open();
  EXPECT_FALSE(first.existed);
  EXPECT_EQ(first.copiedBytes, packaged.size());
  EXPECT_EQ(first.path, file);
  EXPECT_FALSE(first.inMemory);
  // Compared before anything is written, while the copy must still match the packaged file byte
  // for byte.
  EXPECT_EQ(ReadBytes(file), packaged);
  // The changed row makes a second copy visible: if the next open copied the package again, the
  // name would be back to 'packaged'.
  ASSERT_TRUE(db.exec("UPDATE item SET name = 'played'"));
  db.close();

  StoredDatabaseOpen second = Open();
  EXPECT_TRUE(second.existed);
  // The count is absent when nothing was copied, which is different from a copy of 0 bytes.
  EXPECT_FALSE(second.copiedBytes.has_value());
  EXPECT_EQ(Item(), "played");
  EXPECT_EQ(Problems(log), std::vector<std::string>{});
  // No temporary file of the copy is left behind.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(storage), std::filesystem::directory_iterator()), 1);
}

TEST_F(StoredDatabaseTest, AnEmptyFileIsDamageNotANewDatabase) {
  // SQLite would open it as a new, empty database and the player's rows would be gone unseen.
  WriteBytes(file, "");
  StoredDatabaseOpen opened = Open();
  // The record has to name the new place of the damaged file, because the log line and the check
  // of its bytes below depend on it.
  ASSERT_TRUE(opened.setAside.has_value());
  EXPECT_EQ(ReadBytes(*opened.setAside), "");
  EXPECT_EQ(Problems(log), std::vector<std::string>{"Database: " + file +
                                                    " is damaged (the file is empty (0 bytes)); moved it to " +
                                                    *opened.setAside + " and made a new one from the packaged copy"});
  EXPECT_EQ(Item(), "packaged");
}

TEST_F(StoredDatabaseTest, ADamagedPackagedCopyGivesAnEmptyDatabase) {
  // Both sources are broken, so after the stored file is set aside the packaged copy cannot
  // replace it either.
  WriteBytes(package + "/store.db", "broken in the package");
  WriteBytes(file, "broken in storage");

  StoredDatabaseOpen opened = Open();

  ASSERT_TRUE(opened.setAside.has_value());
  EXPECT_EQ(ReadBytes(*opened.setAside), "broken in storage");
  // One line tells of the damaged file in storage and one of the packaged copy, in that order.
  EXPECT_EQ(Problems(log).size(), 2u);
  EXPECT_EQ(Problems(log).back(), "Database: the packaged " + package +
                                      "/store.db is unusable (file is not a " + "database); starting " +
                                      file + " empty");
  EXPECT_TRUE(db.isOpen());
  EXPECT_EQ(db.checkIntegrity(), engine::DatabaseHealth::Sound);
  // Creating the table item works only because none came over from the package; the database
  // really is empty.
  EXPECT_TRUE(db.exec("CREATE TABLE item (name TEXT)"));
}

TEST_F(StoredDatabaseTest, WhenNoFileCanBeUsedTheDatabaseLivesInMemoryAndTheFileIsLeftAlone) {
  // A file another process holds locked may be fine: it must not be taken for damage.
  Open();
  Database holder;
  ASSERT_TRUE(holder.open(file));
  ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE; UPDATE item SET name = 'held'"));
  // The first connection is closed and the log cleared, so that only the open against the held
  // lock is judged.
  db.close();
  log.clear();

  StoredDatabaseOpen opened = Open();

  EXPECT_TRUE(opened.inMemory);
  EXPECT_EQ(opened.path, ":memory:");
  EXPECT_FALSE(opened.setAside.has_value());
  EXPECT_EQ(Problems(log),
            std::vector<std::string>{"Database: cannot open " + file +
                                     ": database is locked; it is left as it is and store.db is kept "
                                     "in memory for this run"});
  EXPECT_TRUE(db.isOpen());
  // The database in memory must take writes, not just count as open.
  EXPECT_TRUE(db.exec("CREATE TABLE scratch (x)"));
  holder.rollback();
  holder.close();
  // The storage folder still holds one entry: the locked file was not moved away and no temporary
  // copy was left beside it.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(storage), std::filesystem::directory_iterator()), 1);
}

TEST_F(StoredDatabaseTest, AFolderThatCannotBeWrittenKeepsTheDatabaseInMemory) {
  const std::string missing = dir.str() + "/not-made";

  // Called directly instead of through Open(), because the storage folder has to be one that does
  // not exist.
  StoredDatabaseOpen opened = engine::OpenStoredDatabase(db, missing, "store.db", package);

  EXPECT_TRUE(opened.inMemory);
  ASSERT_EQ(Problems(log).size(), 1u);
  // Searching backwards from position 0 matches only at the start of the text. What follows the
  // prefix is the reason, which the test leaves open.
  EXPECT_EQ(Problems(log)[0].rfind("Database: cannot write " + missing + "/store.db: ", 0), 0u)
      << Problems(log)[0];
  EXPECT_TRUE(db.exec("CREATE TABLE scratch (x)"));
  // The missing folder is not made as a side effect.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
