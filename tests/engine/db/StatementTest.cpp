// Prepared statements: values are bound, never spliced, and every reader is safe to call.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/db/Database.h"
#include "engine/db/Statement.h"

namespace {

using engine::Database;
using engine::Statement;
using engine::StepResult;

// Gives each test a database in memory. The table victim holds one row, which would be lost if
// bound text were run as SQL. The column num has no declared type, so SQLite keeps a value there
// as it was bound.
class StatementTest : public testing::Test {
 protected:
  StatementTest() {
    EXPECT_TRUE(db.open(std::string(Database::kInMemory)));
    EXPECT_TRUE(
        db.exec("CREATE TABLE note (id INTEGER PRIMARY KEY, body TEXT, num, real REAL);"
                "CREATE TABLE victim (x); INSERT INTO victim VALUES (1);"));
  }

  // A table name cannot be a bound parameter in SQL, so it is joined into the text; the callers
  // pass fixed names.
  int Count(const std::string& table) {
    Statement count = db.prepare("SELECT count(*) FROM " + table);
    return count.step() == StepResult::Row ? count.columnInt(0) : -1;
  }

  Database db;
};

TEST_F(StatementTest, BoundTextIsStoredAndReadBackAsDataWhateverItHolds) {
  // The text with a zero byte is given its length, 3 + 1 + 6 = 10, because a string built from a
  // plain char pointer would end at that byte. The last text looks like parameters and must not be
  // taken for any.
  const std::string texts[] = {
      "Robert'); DROP TABLE victim;--",
      "it's \"quoted\" twice''",
      "1 OR 1=1",
      "x'; DELETE FROM note; SELECT '",
      std::string("nul\0inside", 10),
      "",
      "\xe9\xb2\xa8\xe9\xb1\xbc shark",
      "?1 :id $x @y",
  };
  Statement byIndex = db.prepare("INSERT INTO note (body) VALUES (?1)");
  Statement byName = db.prepare("INSERT INTO note (body) VALUES (:body)");
  ASSERT_TRUE(byIndex && byName) << db.lastError();
  for (const std::string& text : texts) {
    ASSERT_TRUE(byIndex.bindText(1, text)) << byIndex.lastError();
    ASSERT_TRUE(byIndex.run()) << byIndex.lastError();
    // SQLite takes new bindings only on a statement that has been reset since its last step, so
    // the reset comes before the next round.
    byIndex.reset();
    ASSERT_TRUE(byName.bindText(":body", text)) << byName.lastError();
    ASSERT_TRUE(byName.run()) << byName.lastError();
    byName.reset();
  }

  EXPECT_EQ(Count("victim"), 1);
  // Each of the 8 texts was inserted once by index and once by name, which makes 16 rows.
  EXPECT_EQ(Count("note"), 2 * static_cast<int>(std::size(texts)));
  Statement read = db.prepare("SELECT body FROM note ORDER BY id");
  for (const std::string& text : texts) {
    // Ids grow with each insert, so ordering by id gives the two copies of a text one after the
    // other.
    for (int copy = 0; copy < 2; ++copy) {
      ASSERT_EQ(read.step(), StepResult::Row);
      EXPECT_FALSE(read.columnIsNull(0));  // "" stays text, not NULL
      EXPECT_EQ(read.columnText(0), text);
    }
  }
  EXPECT_EQ(read.step(), StepResult::Done);

  // The same values find their rows when bound into a WHERE clause, and only their rows.
  Statement find = db.prepare("SELECT count(*) FROM note WHERE body = ?1");
  // This text is "1 OR 1=1". Joined into the SQL it would make the condition true for all 16 rows;
  // bound, it matches only its own two copies.
  ASSERT_TRUE(find.bindText(1, texts[2]));
  ASSERT_EQ(find.step(), StepResult::Row);
  EXPECT_EQ(find.columnInt(0), 2);
}

TEST_F(StatementTest, NumbersAndNullRoundTrip) {
  struct Case {
    int64_t integer;
    double real;
  };
  // The rows hold the limits of int and of int64_t, so a reader or binder that passes through a
  // narrower type shows up.
  const Case cases[] = {{0, 0.0},
                        {INT_MIN, -1.5},
                        {INT_MAX, 1e300},
                        {std::numeric_limits<int64_t>::min(), std::numeric_limits<double>::lowest()},
                        {std::numeric_limits<int64_t>::max(), 0.1}};
  Statement insert = db.prepare("INSERT INTO note (id, num, real) VALUES (:id, :num, :real)");
  int id = 0;
  for (const Case& c : cases) {
    // Ids start at 1 and follow the order of the cases, so the read by id below can walk the same
    // array again.
    ASSERT_TRUE(insert.bindInt(":id", ++id));
    ASSERT_TRUE(insert.bindInt64(":num", c.integer));
    ASSERT_TRUE(insert.bindDouble(":real", c.real));
    ASSERT_TRUE(insert.run()) << insert.lastError();
    insert.reset();
  }
  // Named parameters are numbered by first appearance: :id is 1, :num is 2 and :real is 3. Index
  // and name may be mixed on one statement.
  ASSERT_TRUE(insert.bindInt(1, ++id));
  ASSERT_TRUE(insert.bindNull(2));
  ASSERT_TRUE(insert.bindNull(":real"));
  ASSERT_TRUE(insert.run());

  Statement read = db.prepare("SELECT num, real FROM note ORDER BY id");
  for (const Case& c : cases) {
    ASSERT_EQ(read.step(), StepResult::Row);
    EXPECT_EQ(read.columnInt64(0), c.integer);
    // The comparison is exact on purpose: SQLite stores a REAL as an 8-byte double, so even 0.1
    // comes back with the same bits.
    EXPECT_EQ(read.columnDouble(1), c.real);
    // Out of int's range a value is clamped, not wrapped into a wrong small number.
    const int64_t clamped = c.integer > INT_MAX ? INT_MAX : c.integer < INT_MIN ? INT_MIN : c.integer;
    // The smallest int64_t reads as INT_MIN and the largest as INT_MAX, while INT_MIN and INT_MAX
    // themselves come through unchanged.
    EXPECT_EQ(read.columnInt(0), clamped);
  }
  ASSERT_EQ(read.step(), StepResult::Row);
  EXPECT_TRUE(read.columnIsNull(0));
  EXPECT_TRUE(read.columnIsNull(1));
  // NULL reads as 0, the same as the stored 0 of the first row; only columnIsNull tells them
  // apart.
  EXPECT_EQ(read.columnInt(0), 0);
}

TEST_F(StatementTest, BindingMistakesAreReportedAndLeaveTheStatementUsable) {
  Statement insert = db.prepare("INSERT INTO note (id, body) VALUES (?1, :body)");
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert.parameterCount(), 2);
  // The parameter ?1 takes number 1 and the named one gets the next free number.
  EXPECT_EQ(insert.parameterIndex(":body"), 2);

  EXPECT_FALSE(insert.bindText(":nope", "x"));
  EXPECT_EQ(insert.lastError(), "there is no parameter named :nope");
  // Parameters count from 1, so with two of them both 3 and 0 are out of range.
  EXPECT_FALSE(insert.bindInt(3, 1));
  EXPECT_EQ(insert.lastError(), "there is no parameter 3");
  EXPECT_FALSE(insert.bindInt(0, 1));

  ASSERT_TRUE(insert.bindInt(1, 5));
  ASSERT_TRUE(insert.bindText(":body", "kept"));
  ASSERT_TRUE(insert.run()) << insert.lastError();
  EXPECT_EQ(db.changes(), 1);

  // Bindings survive a reset; a second run with the same id breaks the key and says so.
  insert.reset();
  // The id 5 is still bound, so this run tries to insert the same key again.
  EXPECT_FALSE(insert.run());
  EXPECT_NE(insert.lastError().find("UNIQUE constraint failed"), std::string::npos) << insert.lastError();
  // The connection and the statement report the same text for a failed run.
  EXPECT_EQ(db.lastError(), insert.lastError());
  insert.reset();
  insert.clearBindings();
  // Cleared parameters are NULL, and a NULL in an INTEGER PRIMARY KEY makes SQLite pick a fresh
  // key, so the clash with 5 is gone.
  EXPECT_TRUE(insert.run()) << "with NULLs bound the key is chosen by SQLite: " << insert.lastError();

  // A default-made statement has nothing behind it; each call must fail with an error of its own.
  Statement invalid;
  EXPECT_FALSE(invalid.bindInt(1, 1));
  EXPECT_EQ(invalid.step(), StepResult::Error);
  EXPECT_EQ(invalid.lastError(), "the statement was not prepared");
}

TEST_F(StatementTest, ColumnReadersOffARowGiveNullValues) {
  ASSERT_TRUE(db.exec("INSERT INTO note (body, num) VALUES ('a', 3)"));
  Statement read = db.prepare("SELECT body, num FROM note");
  // The statement is captured by reference, so both calls look at the same one, first before its
  // first step and then after its last.
  auto expectNull = [&read](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(read.hasRow());
    EXPECT_EQ(read.columnInt(1), 0);
    EXPECT_EQ(read.columnText(0), "");
    EXPECT_TRUE(read.columnIsNull(0));
  };
  expectNull("before the first step");
  ASSERT_EQ(read.step(), StepResult::Row);
  EXPECT_EQ(read.columnInt(1), 3);
  // A row is present here, so these two calls test the column index itself, above and below the
  // valid range.
  EXPECT_EQ(read.columnText(2), "");  // past the last column
  EXPECT_EQ(read.columnInt(-1), 0);
  EXPECT_EQ(read.columnName(1), "num");
  EXPECT_EQ(read.step(), StepResult::Done);
  expectNull("after the last row");
}

TEST_F(StatementTest, AStatementThatOutlivesItsDatabaseFailsSafely) {
  ASSERT_TRUE(db.exec("INSERT INTO note (body) VALUES ('a'), ('b')"));
  Statement reading = db.prepare("SELECT body FROM note");
  ASSERT_EQ(reading.step(), StepResult::Row);
  // One statement is stopped on a row and the other has not been stepped, so closing is tested
  // against both states.
  Statement unused = db.prepare("SELECT 1");

  db.close();
  EXPECT_EQ(reading.step(), StepResult::Error);
  EXPECT_EQ(reading.lastError(), "the database is closed");
  // The row that was current before the close is gone as well, so its columns can no longer be
  // read.
  EXPECT_FALSE(reading.hasRow());
  EXPECT_FALSE(unused.bindInt(1, 1));

  // Reopening makes a new connection; the old statements stay cut off from it.
  ASSERT_TRUE(db.open(std::string(Database::kInMemory)));
  EXPECT_EQ(unused.step(), StepResult::Error);
  { Database gone = std::move(db); }
  // The new connection has been moved into a short-lived object and destroyed with it; the
  // statement of the first connection must still answer with an error.
  EXPECT_EQ(unused.step(), StepResult::Error);
}

}  // namespace
