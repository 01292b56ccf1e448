// Database connections on real files: statements, transactions, the version header and the
// integrity check.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/db/Database.h"
#include "engine/db/Transaction.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;

using engine::Database;
using engine::DatabaseHealth;
using engine::Statement;
using engine::StepResult;

// Gives each test its own folder with a fresh database file holding the empty table t. The members
// are built in the order they are declared and destroyed in reverse, so the connection goes before
// the folder that holds its file.
class DatabaseTest : public testing::Test {
 protected:
  // EXPECT is used because the ASSERT macros return from the function they stand in, which a
  // constructor does not allow.
  DatabaseTest() {
    EXPECT_TRUE(db.open(path)) << db.lastError();
    EXPECT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v INT)"));
  }

  int Count() {
    Statement count = db.prepare("SELECT count(*) FROM t");
    // A failed prepare or step gives -1, which no real count can be, so it cannot pass for an
    // empty table.
    return count.step() == StepResult::Row ? count.columnInt(0) : -1;
  }

  test::TempDir dir;
  std::string path = dir.str() + "/test.db";
  Database db;
};

TEST_F(DatabaseTest, PrepareTakesExactlyOneStatement) {
  // The second text has an empty statement between the two real ones: looking only at what
  // directly follows the first semicolon would miss the DROP.
  for (const char* sql : {"INSERT INTO t (v) VALUES (1); DROP TABLE t",
                          "INSERT INTO t (v) VALUES (1);;DROP TABLE t", "SELECT 1; SELECT 2"}) {
    EXPECT_FALSE(db.prepare(sql).valid()) << sql;
    EXPECT_NE(db.lastError().find("more than one statement"), std::string::npos) << db.lastError();
  }
  // A refused text must not run its first part either, so no row was inserted.
  EXPECT_EQ(Count(), 0);
  // Blanks, comments and bare semicolons after the statement hold no second statement and are
  // accepted.
  EXPECT_TRUE(db.prepare("SELECT count(*) FROM t;  -- trailing note\n /* and another */ ;").valid())
      << db.lastError();

  EXPECT_FALSE(db.prepare("SELEC nothing").valid());
  EXPECT_NE(db.lastError().find("syntax error"), std::string::npos) << db.lastError();
  // Blank text compiles to no statement at all, which counts as invalid.
  EXPECT_FALSE(db.prepare("   ").valid());
}

TEST_F(DatabaseTest, UserVersionIsStoredInTheFile) {
  EXPECT_EQ(db.userVersion(), 0);
  ASSERT_TRUE(db.setUserVersion(7));
  db.close();
  // On a closed connection the version is absent rather than 0, since 0 is what a new file really
  // holds.
  EXPECT_FALSE(db.userVersion().has_value());

  ASSERT_TRUE(db.open(path));
  EXPECT_EQ(db.userVersion(), 7);
  ASSERT_TRUE(db.setUserVersion(-3));
  EXPECT_EQ(db.userVersion(), -3);
}

TEST_F(DatabaseTest, ATransactionIsRolledBackUnlessCommitted) {
  {
    engine::Transaction kept(db);
    ASSERT_TRUE(kept.active());
    ASSERT_TRUE(db.exec("INSERT INTO t (v) VALUES (1)"));
    ASSERT_TRUE(kept.commit());
    // The commit ends the transaction before the scope does, so the destructor has nothing left to
    // roll back.
    EXPECT_FALSE(kept.active());
  }
  {
    engine::Transaction dropped(db);
    ASSERT_TRUE(db.exec("INSERT INTO t (v) VALUES (2); INSERT INTO t (v) VALUES (3)"));
    // The version is part of the database file, so it is undone with the rows: it reads 0 again
    // after the scope.
    ASSERT_TRUE(db.setUserVersion(9));
    EXPECT_TRUE(db.inTransaction());
    // A second transaction cannot start inside the first.
    engine::Transaction nested(db);
    EXPECT_FALSE(nested.active());
  }
  EXPECT_FALSE(db.inTransaction());
  // Only the row with v = 1 from the committed block is left; rows 2 and 3 went with the rollback.
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(db.userVersion(), 0);

  // What a committed transaction wrote is in the file, for any other connection.
  Database other;
  ASSERT_TRUE(other.open(path));
  Statement v = other.prepare("SELECT v FROM t");
  ASSERT_EQ(v.step(), StepResult::Row);
  EXPECT_EQ(v.columnInt(0), 1);
}

TEST_F(DatabaseTest, TheIntegrityCheckTellsDamageFromSoundFiles) {
  ASSERT_TRUE(db.exec("INSERT INTO t (v) VALUES (1), (2), (3); CREATE INDEX tv ON t (v)"));
  db.close();
  const std::string sound = ReadBytes(path);
  // The index page case below cuts out bytes 8192 to 12287, the third page of 4096 bytes, so the
  // file must be at least that long.
  ASSERT_GE(sound.size(), 3u * 4096u);

  struct Case {
    const char* name;
    std::string bytes;
    DatabaseHealth health;
    std::string problem;  // empty: any text
  };
  // The wiped header makes the file unreadable as a database from the start. The zeroed page
  // leaves the header as it was, so only a check that walks the pages finds that damage, and its
  // wording is left open.
  const Case cases[] = {
      {"sound", sound, DatabaseHealth::Sound, ""},
      {"empty (a new database)", "", DatabaseHealth::Sound, ""},
      {"text", "song list\n1,0,0\n", DatabaseHealth::Damaged, "file is not a database"},
      {"header wiped", std::string(100, 'x') + sound.substr(100), DatabaseHealth::Damaged,
       "file is not a database"},
      {"index page zeroed", sound.substr(0, 2 * 4096) + std::string(4096, '\0') + sound.substr(3 * 4096),
       DatabaseHealth::Damaged, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The connection is closed whenever the file is rewritten: once before the loop and again at
    // the end of each round.
    WriteBytes(path, c.bytes);
    ASSERT_TRUE(db.open(path));  // opening reads nothing: the check is what finds out
    std::string problem = "unchanged";
    EXPECT_EQ(db.checkIntegrity(&problem), c.health) << problem;
    if (c.health == DatabaseHealth::Sound) {
      // On a sound file the caller's text is left untouched.
      EXPECT_EQ(problem, "unchanged");
    } else if (!c.problem.empty()) {
      EXPECT_EQ(problem, c.problem);
    } else {
      EXPECT_FALSE(problem.empty());
    }
    db.close();
  }
}

TEST_F(DatabaseTest, ALockedFileIsUnavailableNotDamaged) {
  Database holder;
  ASSERT_TRUE(holder.open(path));
  // The exclusive transaction of the second connection keeps db from reading the file, so the
  // check cannot tell whether it is sound.
  ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE; INSERT INTO t (v) VALUES (1)"));

  std::string problem;
  // Waits out the busy timeout (2 s) first.
  EXPECT_EQ(db.checkIntegrity(&problem), DatabaseHealth::Unavailable);
  EXPECT_EQ(problem, "database is locked");

  holder.rollback();
  // The same connection gives a proper answer as soon as the lock is gone; the failed check leaves
  // nothing behind that needs a reopen.
  EXPECT_EQ(db.checkIntegrity(&problem), DatabaseHealth::Sound);

  db.close();
  // With no connection there is nothing to judge, which is reported as unavailable, not as damage.
  EXPECT_EQ(db.checkIntegrity(&problem), DatabaseHealth::Unavailable);
}

TEST(Database, OpenFailsWithAReasonWhereNoFileCanBe) {
  test::TempDir dir;
  Database db;
  // SQLite creates a missing file but not the folders above it, so this path cannot be opened.
  EXPECT_FALSE(db.open(dir.str() + "/no/such/folder/x.db"));
  EXPECT_FALSE(db.isOpen());
  EXPECT_EQ(db.lastError(), "unable to open database file");
  EXPECT_FALSE(db.exec("SELECT 1"));
  // The later call replaces the reason the open failed, so that reason has to be read before the
  // connection is used again.
  EXPECT_EQ(db.lastError(), "the database is not open");
}

}  // namespace
